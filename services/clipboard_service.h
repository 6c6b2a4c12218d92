#pragma once

#include "services/channel_reply.h"

#include <QCoroTask>
#include <QString>

// Puts a file on the system clipboard through the host, as a file manager would.
class ClipboardService
{
public:
    // The host's reply as it came.
    static QCoro::Task<ChannelReply> copyFile(const QString &path);
};
