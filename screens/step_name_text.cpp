/*
 * Translates a history step's stored English name for display. The name is tried against four
 * patterns in turn; the first that fits yields the action words and the file names or count. The
 * action words are then looked up in the table for counted or named steps, and when no pattern or
 * table entry fits, the stored text is returned unchanged.
 */
#include "screens/step_name_text.h"

#include <QRegularExpression>

namespace tarvik {

QString StepNameText::shown(const QString &stored, int filesChanged)
{
    // "Apply Date to 12 files", "Apply Date to 1 file"
    static const QRegularExpression countedName(QStringLiteral("^(.+) (\\d+) files?$"));
    // "Rename “a.jpg” to “b.jpg”"
    static const QRegularExpression renameName(QStringLiteral("^Rename “(.+)” to “(.+)”$"));
    // "Move “a.jpg” to the Trash"
    static const QRegularExpression trashName(QStringLiteral("^Move “(.+)” to the Trash$"));
    // "Change “a.jpg”", "Copy Dates to “a.jpg”"
    static const QRegularExpression namedName(QStringLiteral("^(.+) “(.+)”$"));

    QString text;
    // The order matters: the general named pattern also fits a rename of one file to another,
    // taking everything up to the last quoted name as the action. No table entry has those words,
    // so the step would stay in English.
    if (const QRegularExpressionMatch match = countedName.match(stored); match.hasMatch()) {
        bool number = false;
        const int files = match.captured(2).toInt(&number);
        // For "Apply Date to 12 files" with filesChanged 9 the text says 9; with 0 or the default
        // -1 it says 12. A number too large for int fails to convert, leaves the text empty and so
        // shows the stored name.
        if (number)
            text = counted(match.captured(1), filesChanged > 0 ? filesChanged : files);
    } else if (const QRegularExpressionMatch match = renameName.match(stored); match.hasMatch()) {
        text = tr("Rename “%1” to “%2”").arg(match.captured(1), match.captured(2));
    } else if (const QRegularExpressionMatch match = trashName.match(stored); match.hasMatch()) {
        text = tr("Move “%1” to the Trash").arg(match.captured(1));
    } else if (const QRegularExpressionMatch match = namedName.match(stored); match.hasMatch()) {
        text = named(match.captured(1), match.captured(2));
    }
    return text.isEmpty() ? stored : text;
}

// The action is the text before the number and must equal an entry exactly, down to its last word.
// The count selects the plural form through %n. An unknown action gives an empty string, which
// tells shown() to keep the stored name.
QString StepNameText::counted(const QString &action, int files)
{
    if (action == QLatin1String("Apply Date to"))
        return tr("Apply Date to %n file(s)", nullptr, files);
    if (action == QLatin1String("Apply EXIF Dates to"))
        return tr("Apply EXIF Dates to %n file(s)", nullptr, files);
    // LocationAssignmentFlow opens its journal step with these same words; changing them in one
    // place alone would leave the step untranslated.
    if (action == QLatin1String("Apply Location to"))
        return tr("Apply Location to %n file(s)", nullptr, files);
    if (action == QLatin1String("Apply AI Names to"))
        return tr("Apply AI Names to %n file(s)", nullptr, files);
    if (action == QLatin1String("Shift Dates of"))
        return tr("Shift Dates of %n file(s)", nullptr, files);
    if (action == QLatin1String("Place from Track"))
        return tr("Place from Track %n file(s)", nullptr, files);
    if (action == QLatin1String("Change"))
        return tr("Change %n file(s)", nullptr, files);
    if (action == QLatin1String("Change dates of"))
        return tr("Change dates of %n file(s)", nullptr, files);
    if (action == QLatin1String("Rename"))
        return tr("Rename %n file(s)", nullptr, files);
    return {};
}

// The counterpart for a step about one quoted file. "Change", "Change dates of" and "Rename" are
// in both tables because a step can name a single file or a count, and each form needs its own
// sentence. An empty result again means unknown.
QString StepNameText::named(const QString &action, const QString &file)
{
    if (action == QLatin1String("Copy Dates to"))
        return tr("Copy Dates to “%1”").arg(file);
    if (action == QLatin1String("Change"))
        return tr("Change “%1”").arg(file);
    if (action == QLatin1String("Change dates of"))
        return tr("Change dates of “%1”").arg(file);
    if (action == QLatin1String("Rename"))
        return tr("Rename “%1”").arg(file);
    if (action == QLatin1String("Rotate"))
        return tr("Rotate “%1”").arg(file);
    if (action == QLatin1String("Create"))
        return tr("Create “%1”").arg(file);
    return {};
}

} // namespace tarvik
