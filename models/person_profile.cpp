/*
 * Reads and writes people profiles as JSON, takes them from a model's reply and lists them as
 * prompt text. fromJson() throws std::invalid_argument for a member of the wrong shape, and
 * fromApiResponse() turns that into an empty list; other callers have to catch it themselves. Name
 * and description are required, while the other members may be absent or null.
 */
#include "models/person_profile.h"

#include "models/json_text.h"

#include <QRegularExpression>

#include <stdexcept>

namespace tarvik {

namespace {

QString requiredText(const nlohmann::ordered_json &object, const char *name)
{
    const auto member = object.find(name);
    if (member == object.end() || !member->is_string())
        throw std::invalid_argument(std::string("person profile: \"") + name + "\" must be text");
    return QString::fromStdString(member->get<std::string>());
}

// ISO 8601 as other programs write it: more than millisecond digits and a zone
// designator are accepted; the result is local time.
QDateTime parseIsoDateTime(const QString &text)
{
    static const QRegularExpression extraFraction(QStringLiteral("(\\.\\d{3})\\d+"));
    QString normalised = text;
    // Extra digits are cut, not rounded: ".1239" becomes ".123". The zone designator after them
    // stays in place.
    normalised.replace(extraFraction, QStringLiteral("\\1"));
    // Text without a zone designator is taken as local time, so the conversion below leaves it as
    // it is.
    const QDateTime parsed = QDateTime::fromString(normalised, Qt::ISODateWithMs);
    if (!parsed.isValid())
        throw std::invalid_argument("person profile: \"lastUpdated\" is not an ISO 8601 date-time");
    return parsed.toLocalTime();
}

} // namespace

PersonProfile PersonProfile::fromJson(const nlohmann::ordered_json &object)
{
    if (!object.is_object())
        throw std::invalid_argument("person profile: not an object");
    PersonProfile profile;
    profile.name = requiredText(object, "name");
    profile.description = requiredText(object, "description");

    const auto aliases = object.find("aliases");
    if (aliases != object.end() && !aliases->is_null()) {
        if (!aliases->is_array())
            throw std::invalid_argument("person profile: \"aliases\" must be a list");
        // textForm() also accepts elements that are not strings, so an alias given as 42 becomes
        // "42" and does not fail the profile.
        for (const auto &alias : *aliases)
            profile.aliases.append(JsonText::textForm(alias));
    }

    const auto relationship = object.find("relationship");
    if (relationship != object.end() && !relationship->is_null()) {
        if (!relationship->is_string())
            throw std::invalid_argument("person profile: \"relationship\" must be text");
        profile.relationship = QString::fromStdString(relationship->get<std::string>());
    }

    const auto lastUpdated = object.find("lastUpdated");
    if (lastUpdated == object.end() || lastUpdated->is_null()) {
        // A profile without a date gets the moment of reading, so reading the same text twice can
        // give unequal dates.
        profile.lastUpdated = QDateTime::currentDateTime();
    } else {
        if (!lastUpdated->is_string())
            throw std::invalid_argument("person profile: \"lastUpdated\" must be text");
        profile.lastUpdated = parseIsoDateTime(QString::fromStdString(lastUpdated->get<std::string>()));
    }
    return profile;
}

nlohmann::ordered_json PersonProfile::toJson() const
{
    nlohmann::ordered_json object;
    object["name"] = name.toStdString();
    object["description"] = description.toStdString();
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const QString &alias : aliases)
        list.push_back(alias.toStdString());
    // An empty alias list is still written, as [], while an unset relationship leaves its key out;
    // fromJson() reads both back as they were.
    object["aliases"] = std::move(list);
    if (relationship)
        object["relationship"] = relationship->toStdString();
    // Written as local time with no zone designator, the form parseIsoDateTime() reads back as
    // local.
    object["lastUpdated"] =
        lastUpdated.toLocalTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")).toStdString();
    return object;
}

QList<PersonProfile> PersonProfile::fromApiResponse(const QString &reply)
{
    // With true the search in prose looks for "["; looking for "{" would find just the first
    // person's object, which the array check below refuses.
    const nlohmann::ordered_json json = JsonText::fromReply(reply, true);
    if (!json.is_array())
        return {};
    QList<PersonProfile> profiles;
    try {
        for (const auto &element : json)
            profiles.append(fromJson(element));
    } catch (const std::exception &) {
        // One refused element also drops the profiles already read, so the caller gets the whole
        // list or nothing.
        return {};
    }
    return profiles;
}

QString PersonProfile::toSystemPromptSection(const QList<PersonProfile> &profiles)
{
    // Without people there is no heading either; otherwise the section brings its own leading line
    // breaks and can follow other prompt text directly.
    if (profiles.isEmpty())
        return {};
    QString section = QStringLiteral(
        "\n\n## Known People (from previous sessions)\n"
        "These are people the user has previously identified. "
        "Use these descriptions to recognize them in new images:\n\n");
    // A full line reads "- Name (also known as: A, B): description [relationship]"; the parts in
    // brackets are left out when there is nothing to put in them.
    for (const PersonProfile &profile : profiles) {
        section += QStringLiteral("- ") + profile.name;
        if (!profile.aliases.isEmpty())
            section += QStringLiteral(" (also known as: ") + profile.aliases.join(QStringLiteral(", "))
                       + QLatin1Char(')');
        section += QStringLiteral(": ") + profile.description;
        if (profile.relationship)
            section += QStringLiteral(" [") + *profile.relationship + QLatin1Char(']');
        section += QLatin1Char('\n');
    }
    return section;
}

} // namespace tarvik
