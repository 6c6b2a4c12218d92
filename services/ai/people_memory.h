#pragma once

#include "models/person_profile.h"

#include <QList>

namespace tarvik {

class PreferencesService;

// The people remembered between AI runs, kept in the preference "person_profiles".
class PeopleMemory
{
public:
    explicit PeopleMemory(PreferencesService &preferences);

    // Empty when nothing is stored or the stored text does not parse.
    QList<PersonProfile> profiles() const;
    // Merges the discovered people into the stored ones and stores the result.
    void remember(const QList<PersonProfile> &discovered);

    // Keyed by lower-cased name, stored order first; a later profile with a known
    // key replaces the earlier one whole in its place; new keys go to the end.
    static QList<PersonProfile> merged(const QList<PersonProfile> &stored,
                                       const QList<PersonProfile> &discovered);

private:
    PreferencesService &m_preferences;
};

} // namespace tarvik
