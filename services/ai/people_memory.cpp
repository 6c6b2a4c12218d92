/*
 * Keeps the known people as one JSON list in the preferences. remember reads the stored list
 * through profiles, folds the new people in with merged, and writes the whole list back. Nothing
 * is cached here, so each call starts from what the preferences hold.
 */
#include "services/ai/people_memory.h"

#include "models/json_list.h"
#include "services/platform/preferences_service.h"

#include <QHash>

#include <stdexcept>

namespace tarvik {

PeopleMemory::PeopleMemory(PreferencesService &preferences) : m_preferences(preferences) {}

// All or nothing, like every stored list: one bad profile empties the memory.
QList<PersonProfile> PeopleMemory::profiles() const
{
    const std::optional<QString> text = m_preferences.personProfiles();
    if (!text)
        return {};
    const QByteArray utf8 = text->toUtf8();
    const auto doc = nlohmann::ordered_json::parse(utf8.begin(), utf8.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_array())
        return {};
    QList<PersonProfile> list;
    try {
        for (const auto &element : doc)
            list.append(PersonProfile::fromJson(element));
    } catch (const std::exception &) {
        return {};
    }
    return list;
}

void PeopleMemory::remember(const QList<PersonProfile> &discovered)
{
    // When the stored text can't be read, profiles gives an empty list, and this write replaces
    // that text with the discovered people alone.
    m_preferences.setPersonProfiles(JsonList::write(merged(profiles(), discovered)));
}

QList<PersonProfile> PeopleMemory::merged(const QList<PersonProfile> &stored,
                                          const QList<PersonProfile> &discovered)
{
    QList<PersonProfile> result;
    QHash<QString, qsizetype> positions; // lower-cased name → index in result
    // Stored [Anna, Bob] with discovered [ANNA, Cy] gives [ANNA, Bob, Cy]. Duplicates within one
    // list collapse the same way.
    auto put = [&](const PersonProfile &profile) {
        const QString key = profile.name.toLower();
        const auto known = positions.constFind(key);
        if (known != positions.cend()) {
            result[*known] = profile;
            return;
        }
        // The size before the append is the index the profile is about to get.
        positions.insert(key, result.size());
        result.append(profile);
    };
    for (const PersonProfile &profile : stored)
        put(profile);
    for (const PersonProfile &profile : discovered)
        put(profile);
    return result;
}

} // namespace tarvik
