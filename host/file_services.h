#pragma once

#include "models/journal_step_handle.h"
#include "services/platform/channel_reply.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace tarvik {

// The host's file services (rename, Trash, dates, bookmarks). Arguments arrive
// already validated by the dispatcher. Every method runs on the host's worker
// thread. Failures carry the method's code and the system's text. A change is
// recorded for undo in the step its caller named.
class FileServices
{
public:
    ChannelReply createBookmark(const QString &path);
    ChannelReply resolveBookmark(const QString &bookmark);
    ChannelReply renameFile(const JournalStepHandle &step, const QString &oldPath,
                            const QString &newPath);
    // Instants are milliseconds since the epoch; an absent one is left alone.
    ChannelReply setFileDates(const JournalStepHandle &step, const QString &path,
                              std::optional<double> created, std::optional<double> modified);
    // The same for many files, one after the other, recorded for undo together
    // (one flush for all). One reply each, in order.
    QList<ChannelReply> renameFiles(const JournalStepHandle &step,
                                    const QList<QPair<QString, QString>> &renames);
    struct DatesChange
    {
        QString path;
        std::optional<double> created;
        std::optional<double> modified;
        // The modified time to the nanosecond; wins over `modified`.
        std::optional<qint64> modifiedNs = std::nullopt;
    };
    QList<ChannelReply> setFileDatesBatch(const JournalStepHandle &step,
                                          const QList<DatesChange> &changes);
    ChannelReply getFileDates(const QString &path);
    ChannelReply stopAccessing(const QString &path);
    ChannelReply moveToTrash(const JournalStepHandle &step, const QString &path);
};

} // namespace tarvik
