#pragma once

#include "models/journal_step_handle.h"
#include "services/platform/channel_reply.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

namespace tarvik {

// The host's native methods, one typed call each: the only place outside the
// host that names them or builds their arguments. Each call gives the reply
// itself; anything but success is a failure whose text is `errorText()`.
//
// Each call reads its arguments before it first waits, so a caller's temporaries
// may be passed. A call that changes a file names the undo step it is recorded in.
class HostCalls
{
public:
    // On success the file's path is `renamedPath(reply, newPath)`. Never replaces
    // an existing file.
    static QCoro::Task<ChannelReply> renameFile(const JournalStepHandle &step,
                                                const QString &oldPath, const QString &newPath);
    static QString renamedPath(const ChannelReply &reply, const QString &newPath);

    static QCoro::Task<ChannelReply> moveToTrash(const JournalStepHandle &step,
                                                 const QString &path);

    // A map with "created" and "modified", each milliseconds since the epoch or null,
    // and "modifiedNs", the modified time to the nanosecond as an integer.
    static QCoro::Task<ChannelReply> getFileDates(const QString &path);
    // The exact modified time in a reply of `getFileDates`, if it carries one.
    static std::optional<qint64> modifiedNs(const ChannelReply &dates);
    // Puts back a modified time read with `getFileDates`, to the nanosecond.
    static QCoro::Task<ChannelReply> keepModified(const JournalStepHandle &step,
                                                  const QString &path, qint64 modifiedNs);
    // One entry per path, in order: the map `getFileDates` gives, or null.
    static QCoro::Task<ChannelReply> getFileDatesBatch(const QStringList &paths);
    // Each given date-time as whole milliseconds since the epoch (rounded down),
    // sent as a floating-point number; an absent one is left as it is.
    static QCoro::Task<ChannelReply> setFileDates(const JournalStepHandle &step,
                                                  const QString &path,
                                                  const std::optional<QDateTime> &created,
                                                  const std::optional<QDateTime> &modified);
    // The same for many files at once, recorded for undo together: one reply each,
    // in order, as the single call gives it.
    static QCoro::Task<QList<ChannelReply>> renameFiles(
        const JournalStepHandle &step, const QList<QPair<QString, QString>> &renames);
    struct DatesChange
    {
        QString path;
        std::optional<QDateTime> created;
        std::optional<QDateTime> modified;
        // When given, the modified time to the nanosecond, in place of `modified`.
        std::optional<qint64> modifiedNs = std::nullopt;
    };
    static QCoro::Task<QList<ChannelReply>> setFileDatesBatch(const JournalStepHandle &step,
                                                              const QList<DatesChange> &changes);

    static QCoro::Task<ChannelReply> revealInFinder(const QString &path);
    static QCoro::Task<ChannelReply> copyToClipboard(const QString &path);

    // The bookmark's text on success; resolving gives a map with "path" and "isStale".
    static QCoro::Task<ChannelReply> createBookmark(const QString &path);
    static QCoro::Task<ChannelReply> resolveBookmark(const QString &bookmark);
    static QCoro::Task<ChannelReply> stopAccessing(const QString &path);

    // Base64 JPEG bytes.
    static QCoro::Task<ChannelReply> convertHeicToJpeg(const QString &path);
    // Base64 PNG bytes of the first page, at most `maxDimension` pixels on its
    // longer side; null when the document has no page.
    static QCoro::Task<ChannelReply> renderPdfPage(const QString &path, int maxDimension);

    // A map with "headline", "caption" and "description", each text or null.
    static QCoro::Task<ChannelReply> readImageMetadata(const QString &path);
    // Without a caption only the title is sent, and the caption stays as it is.
    static QCoro::Task<ChannelReply> writeImageMetadata(const JournalStepHandle &step,
                                                        const QString &path, const QString &title,
                                                        const std::optional<QString> &caption);

    static QCoro::Task<ChannelReply> geocodeAddress(const QString &address);

    // The folder of `path` joined with `name`, without doubling the root's slash.
    static QString siblingPath(const QString &path, const QString &name);
};

} // namespace tarvik
