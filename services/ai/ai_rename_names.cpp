/*
 * Decides whether a people entry names someone or merely describes them. The set of known names
 * starts from the stored profiles and grows with the user's answers, and entries are then checked
 * against it. Names are stored in lower case and entries are lowered before comparing, so case
 * does not matter.
 */
#include "services/ai/ai_rename_names.h"

#include <QRegularExpression>

namespace tarvik {

namespace {

const QRegularExpression &wordSeparators()
{
    static const QRegularExpression pattern(QStringLiteral("[\\s,]+"));
    return pattern;
}

} // namespace

QSet<QString> AiRenameNames::knownNamesOf(const QList<PersonProfile> &profiles)
{
    QSet<QString> names;
    const auto add = [&names](const QString &name) {
        // An empty name would occur in every entry and make every description a name.
        if (!name.trimmed().isEmpty())
            names.insert(name.toLower());
    };
    for (const PersonProfile &profile : profiles) {
        add(profile.name);
        for (const QString &alias : profile.aliases)
            add(alias);
    }
    return names;
}

void AiRenameNames::learnNames(const QString &answer, QSet<QString> &knownNames)
{
    for (const QString &word : answer.split(wordSeparators(), Qt::SkipEmptyParts)) {
        // A first character outside the 16-bit range takes two units, so both are tested together.
        // Digits and scripts without case fail the test: "Anna, 12" adds only "anna".
        const QString first = word.left(word.front().isHighSurrogate() ? 2 : 1);
        if (first != first.toLower() && first == first.toUpper())
            knownNames.insert(word.toLower());
    }
}

bool AiRenameNames::looksLikeName(const QString &entry, const QSet<QString> &knownNames)
{
    const QString s = entry.toLower().trimmed();
    for (const QString &name : knownNames) {
        // A known name anywhere in the entry is enough: "woman beside anna" matches "anna".
        if (!name.isEmpty() && s.contains(name))
            return true;
    }
    static const QSet<QString> genericWords{
        QStringLiteral("man"),        QStringLiteral("woman"),   QStringLiteral("boy"),
        QStringLiteral("girl"),       QStringLiteral("child"),   QStringLiteral("person"),
        QStringLiteral("baby"),       QStringLiteral("young"),   QStringLiteral("old"),
        QStringLiteral("older"),      QStringLiteral("elderly"), QStringLiteral("middle-aged"),
        QStringLiteral("teenage"),    QStringLiteral("adult"),   QStringLiteral("male"),
        QStringLiteral("female"),     QStringLiteral("someone"), QStringLiteral("figure"),
        QStringLiteral("individual"),
    };
    // Otherwise the first word decides: "woman with glasses" is a description, "Clara smiling" a
    // name.
    const QStringList words = s.split(wordSeparators(), Qt::SkipEmptyParts);
    return !genericWords.contains(words.value(0));
}

} // namespace tarvik
