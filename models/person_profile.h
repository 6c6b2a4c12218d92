#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

namespace tarvik {

// One remembered person, kept between runs in the preference "person_profiles".
struct PersonProfile
{
    QString name;
    QString description;
    QStringList aliases;
    std::optional<QString> relationship;
    QDateTime lastUpdated; // local time

    // Throws std::invalid_argument on a malformed object. A missing or null
    // "lastUpdated" means now.
    static PersonProfile fromJson(const nlohmann::ordered_json &object);
    nlohmann::ordered_json toJson() const;

    // The model's list of named people: all of it, or nothing when any part of
    // the reply is malformed. Never throws.
    static QList<PersonProfile> fromApiResponse(const QString &reply);

    // The "Known People" section of the system prompt; empty for no profiles.
    static QString toSystemPromptSection(const QList<PersonProfile> &profiles);
};

} // namespace tarvik
