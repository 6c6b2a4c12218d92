/*
 * Goes through a batch of renames once, comparing each new path with those kept before it, and
 * refuses the later of two that clash by case in one folder. The first of such a pair stays. Each
 * removal is made in the renames and in the index alike, so a position means the same rename in
 * both.
 */
#include "host/case_twins.h"

#include "host/no_replace_rename.h"

#include <QFile>
#include <QFileInfo>

#include <map>
#include <optional>

namespace tarvik {

void CaseTwins::refuse(std::vector<std::pair<QString, QString>> &renames, QList<qsizetype> &index,
                       QList<ChannelReply> &replies)
{
    std::map<QString, std::optional<bool>> foldersIgnoringCase;
    const auto ignoresCase = [&foldersIgnoringCase](const QString &oldPath) {
        std::optional<bool> &known = foldersIgnoringCase[QFileInfo(oldPath).absolutePath()];
        if (!known || !*known)
            known = NoReplaceRename::ignoresCase(QFile::encodeName(oldPath));
        return *known;
    };
    for (size_t k = 1; k < renames.size();) {
        const QString &newPath = renames[k].second;
        bool twin = false;
        for (size_t j = 0; j < k && !twin; ++j) {
            const QString &other = renames[j].second;
            // The string tests run first, so the disk is asked only about real candidates.
            // Identical new paths are not twins here.
            twin = other != newPath && other.compare(newPath, Qt::CaseInsensitive) == 0
                   && QFileInfo(other).absolutePath() == QFileInfo(newPath).absolutePath()
                   && (ignoresCase(renames[k].first) || ignoresCase(renames[j].first));
            if (twin) {
                // Filled in before the erase, while newPath and index still refer to this rename.
                replies[index[qsizetype(k)]] = ChannelReply::error(
                    QStringLiteral("RENAME_ERROR"),
                    QStringLiteral("\u201C%1\u201D and \u201C%2\u201D differ only in letter case, "
                                   "which this disk does not tell apart")
                        .arg(QFileInfo(newPath).fileName(), QFileInfo(other).fileName()));
            }
        }
        if (twin) {
            // k stays, as the next rename moves into its place.
            renames.erase(renames.begin() + qsizetype(k));
            index.removeAt(qsizetype(k));
        } else {
            ++k;
        }
    }
}


} // namespace tarvik
