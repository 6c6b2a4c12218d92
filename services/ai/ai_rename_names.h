#pragma once

#include "models/person_profile.h"

#include <QList>
#include <QSet>
#include <QString>

namespace tarvik {

// Which people entries of a suggestion are names: the engine asks the user
// about the others.
class AiRenameNames
{
public:
    // The remembered people's names and aliases, in lower case.
    static QSet<QString> knownNamesOf(const QList<PersonProfile> &profiles);
    // Words of the user's answer that start with a capital letter count as names.
    static void learnNames(const QString &answer, QSet<QString> &knownNames);
    static bool looksLikeName(const QString &entry, const QSet<QString> &knownNames);
};

} // namespace tarvik
