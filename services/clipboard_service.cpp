/*
 * Forwards a clipboard copy to HostCalls and hands back its reply unchanged.
 */
#include "services/clipboard_service.h"

#include "services/host_calls.h"

QCoro::Task<ChannelReply> ClipboardService::copyFile(const QString &path)
{
    QCoro::Task<ChannelReply> copying = HostCalls::copyToClipboard(path);
    co_return co_await copying;
}
