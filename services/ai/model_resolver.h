#pragma once

#include "models/anthropic_model.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <stop_token>

namespace tarvik {

class AnthropicService;

// Turns the stored model choice into a model the service still offers. The
// settings keep one identifier per family (Sonnet, Opus, Haiku); the service
// retires identifiers, so each family runs on its newest model that the Models
// API lists for the key. The list is kept for a day in the user's cache folder
// (models only, never the key); without a list, built-in current identifiers
// stand in. An identifier of no known family is used as given.
class ModelResolver
{
public:
    static constexpr std::chrono::hours cacheLifetime{24};

    explicit ModelResolver(std::shared_ptr<AnthropicService> api,
                           QString cacheFile = defaultCacheFile());

    // Never raises: a list that cannot be had gives the built-in identifier.
    QCoro::Task<QString> resolve(QString stored, std::stop_token abort = {});

    // "sonnet", "opus" or "haiku", by the same test as the settings' "Model: "
    // line; nothing for any other identifier.
    static std::optional<QString> familyOf(const QString &model);
    static QString builtInModel(const QString &family);
    // Pure choice: the newest listed model of the stored id's family (by
    // creation date; the list's own order, newest first, breaks ties and
    // stands in for missing dates); the built-in one when none is listed.
    static QString choose(const QString &stored, const QList<AnthropicModel> &listed);

    static QString defaultCacheFile();

private:
    std::optional<QList<AnthropicModel>> readCache(const QString &baseUrl) const;
    void writeCache(const QString &baseUrl, const QList<AnthropicModel> &models) const;

    std::shared_ptr<AnthropicService> m_api;
    QString m_cacheFile;
};

} // namespace tarvik
