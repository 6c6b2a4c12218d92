#include "services/writes/journal_step_lines.h"

#include "services/writes/journal_file_probe.h"
#include "services/writes/journal_line_format.h"
#include "services/writes/journal_step_scope.h"

#include <QFileInfo>

namespace tarvik {

namespace {

QString quoted(const QString &path)
{
    return QStringLiteral("\u201C") + QFileInfo(path).fileName() + QStringLiteral("\u201D");
}

} // namespace

nlohmann::ordered_json JournalStepLines::change(JournalChangeKind kind,
                                                const JournalFileState &before,
                                                const JournalFileState &after)
{
    nlohmann::ordered_json line;
    line["change"] = 0; // numbered when it is written
    line["kind"] = JournalLineFormat::kindName(kind).toStdString();
    line["before"] = JournalLineFormat::toJson(before);
    line["after"] = JournalLineFormat::toJson(after);
    return line;
}

QString JournalStepLines::stepName(const QString &action, const QStringList &paths)
{
    if (paths.size() != 1)
        return JournalStepScope::filesName(action, int(paths.size()));
    // The Trash's step reads "Move “a.jpg” to the Trash".
    const bool trash = action == QLatin1String("Move");
    return action + QLatin1Char(' ') + quoted(paths.front())
           + (trash ? QStringLiteral(" to the Trash") : QString());
}

std::optional<nlohmann::ordered_json> JournalStepLines::replacement(const QString &original,
                                                                    const QString &replacement,
                                                                    QByteArray &saved,
                                                                    QString &blobKind)
{
    JournalFileState before;
    JournalFileState after;
    QByteArray old;
    if (JournalFileProbe::probeWithContent(original, before, old) != 0
        || JournalFileProbe::probeWithDigest(replacement, after) != 0)
        return std::nullopt;
    after.path = original;
    // A metadata rewrite leaves the compressed picture as it was: the part before
    // the first scan is all that must be kept to rebuild the old file.
    if (before.headSize >= 0 && after.headSize >= 0 && before.tailHash == after.tailHash) {
        saved = old.first(before.headSize);
        blobKind = QStringLiteral("head");
    } else {
        saved = old;
        blobKind = QStringLiteral("file");
    }
    return change(JournalChangeKind::Content, before, after);
}

} // namespace tarvik
