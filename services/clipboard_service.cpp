#include "services/clipboard_service.h"

#include "services/native_channel.h"

QCoro::Task<ChannelReply> ClipboardService::copyFile(const QString &path)
{
    co_return co_await NativeChannel::instance().call(QStringLiteral("copyToClipboard"), path);
}
