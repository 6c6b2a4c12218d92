#pragma once

#include "services/channel_reply.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <optional>

// The host's file methods as the date and location services use them. Each call
// gives the reply itself; anything but success is a failure whose text is
// `errorText()`.
class HostFileCalls
{
public:
    // "renameFile"; on success the file's path is `renamedPath(reply, newPath)`.
    static QCoro::Task<ChannelReply> renameFile(const QString &oldPath, const QString &newPath);
    static QString renamedPath(const ChannelReply &reply, const QString &newPath);

    // "setFileDates": each given date-time as whole milliseconds since the epoch
    // (rounded down), sent as a floating-point number; an absent one is not sent.
    static QCoro::Task<ChannelReply> setFileDates(const QString &path,
                                                  const std::optional<QDateTime> &created,
                                                  const std::optional<QDateTime> &modified);

    // "getFileDates" with the path as its only argument.
    static QCoro::Task<ChannelReply> getFileDates(const QString &path);

    // The folder of `path` joined with `name`, without doubling the root's slash.
    static QString siblingPath(const QString &path, const QString &name);
};
