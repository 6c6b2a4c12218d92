/*
 * Turns a stored model identifier into the newest one of the same family that the key may use.
 * resolve() drives it: an identifier without a known family comes back untouched, otherwise a
 * fresh cached list is used, then a list from the API, and choose() picks from whichever was
 * found. With no usable list the result is a built-in identifier, so callers get an answer even
 * offline. The cache file is the only state kept between runs, and its reader and writer must
 * agree on the member names.
 */
#include "services/ai/model_resolver.h"

#include "services/ai/anthropic_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <nlohmann/json.hpp>

#include <exception>

namespace tarvik {

ModelResolver::ModelResolver(std::shared_ptr<AnthropicService> api, QString cacheFile)
    : m_api(std::move(api)), m_cacheFile(std::move(cacheFile))
{
}

std::optional<QString> ModelResolver::familyOf(const QString &model)
{
    // The match is case-sensitive and may sit anywhere in the identifier; if two families occur,
    // the earlier one in this list wins.
    for (const char *family : {"sonnet", "opus", "haiku"}) {
        if (model.contains(QLatin1String(family)))
            return QString::fromLatin1(family);
    }
    return std::nullopt;
}

QString ModelResolver::builtInModel(const QString &family)
{
    // "opus" gives "claude-opus-5-5".
    return QStringLiteral("claude-%1-5-5").arg(family);
}

QString ModelResolver::choose(const QString &stored, const QList<AnthropicModel> &listed)
{
    const std::optional<QString> family = familyOf(stored);
    if (!family)
        return stored;
    const AnthropicModel *newest = nullptr;
    for (const AnthropicModel &model : listed) {
        // A listed model of no known family yields an empty optional, which never equals the
        // engaged `family`, so it is skipped.
        if (familyOf(model.id) != family)
            continue;
        // The list comes newest first, so a later entry wins only when it is
        // known to be newer.
        if (!newest
            || (model.createdAt.isValid() && newest->createdAt.isValid()
                && model.createdAt > newest->createdAt)) {
            newest = &model;
        }
    }
    // The stored identifier itself is not a fallback: with no listed "haiku" model, any stored
    // haiku identifier becomes "claude-haiku-5-5".
    return newest ? newest->id : builtInModel(*family);
}

QString ModelResolver::defaultCacheFile()
{
    // Shared by the window and the command line, whatever each calls itself.
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
           + QStringLiteral("/tarvik/anthropic-models.json");
}

QCoro::Task<QString> ModelResolver::resolve(QString stored, std::stop_token abort)
{
    if (!familyOf(stored))
        co_return stored;
    // The cache is tied to this address, so a list fetched from one server is not used for
    // another.
    const QString base = AnthropicService::baseUrl().toString();
    if (std::optional<QList<AnthropicModel>> cached = readCache(base))
        co_return choose(stored, *cached);

    std::optional<QList<AnthropicModel>> listed;
    try {
        QCoro::Task<QList<AnthropicModel>> listing = m_api->listModels(abort);
        listed = co_await listing;
    } catch (const std::exception &) {
        // No list (no network, an old proxy, a key without the right): the
        // built-in identifiers are current enough to try.
    }
    // An empty list is not cached; otherwise the built-in identifiers would be used until the
    // cache expired.
    if (listed && !listed->isEmpty())
        writeCache(base, *listed);
    co_return choose(stored, listed.value_or(QList<AnthropicModel>{}));
}

std::optional<QList<AnthropicModel>> ModelResolver::readCache(const QString &baseUrl) const
{
    QFile file(m_cacheFile);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // With exceptions off, malformed text parses to a discarded value, which fails the is_object()
    // check below.
    const auto json = nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
    if (!json.is_object() || json.value("baseUrl", nlohmann::json()) != baseUrl.toStdString())
        return std::nullopt;
    const auto fetched = json.find("fetchedAt");
    const auto models = json.find("models");
    if (fetched == json.end() || !fetched->is_number_integer() || models == json.end()
        || !models->is_array()) {
        return std::nullopt;
    }
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(fetched->get<qint64>());
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // A date in the future (a clock set back) does not keep a list alive.
    if (when > now || when.msecsTo(now) > std::chrono::milliseconds(cacheLifetime).count())
        return std::nullopt;
    QList<AnthropicModel> list;
    for (const auto &entry : *models) {
        // One malformed entry rejects the whole cache, so resolve() asks the API again instead of
        // choosing from a partial list.
        if (!entry.is_object() || !entry.contains("id") || !entry["id"].is_string())
            return std::nullopt;
        AnthropicModel model;
        model.id = QString::fromStdString(entry["id"].get<std::string>());
        // Without a readable date createdAt stays invalid, and choose() then goes by list
        // position, which is why writeCache() keeps the order.
        if (entry.contains("createdAt") && entry["createdAt"].is_string()) {
            model.createdAt = QDateTime::fromString(
                QString::fromStdString(entry["createdAt"].get<std::string>()), Qt::ISODate);
        }
        list << model;
    }
    return list;
}

void ModelResolver::writeCache(const QString &baseUrl, const QList<AnthropicModel> &models) const
{
    nlohmann::ordered_json json;
    json["baseUrl"] = baseUrl.toStdString();
    json["fetchedAt"] = QDateTime::currentMSecsSinceEpoch();
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const AnthropicModel &model : models) {
        nlohmann::ordered_json entry;
        entry["id"] = model.id.toStdString();
        if (model.createdAt.isValid())
            entry["createdAt"] = model.createdAt.toUTC().toString(Qt::ISODate).toStdString();
        list.push_back(std::move(entry));
    }
    json["models"] = std::move(list);

    // A cache: when it cannot be written, the next run asks again.
    QDir().mkpath(QFileInfo(m_cacheFile).path());
    // QSaveFile replaces the old file only on commit(), so a failed or short write leaves the
    // previous cache intact.
    QSaveFile out(m_cacheFile);
    const QByteArray bytes = QByteArray::fromStdString(
        json.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    if (out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size())
        out.commit();
}

} // namespace tarvik
