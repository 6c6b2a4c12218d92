#include "host/channel_dispatcher.h"

#include "host/file_services.h"
#include "host/image_services.h"

ChannelDispatcher::ChannelDispatcher()
    : m_files(std::make_unique<FileServices>()), m_images(std::make_unique<ImageServices>())
{
}

ChannelDispatcher::~ChannelDispatcher() = default;

void ChannelDispatcher::dispatch(const QString &, const QVariant &, const Reply &reply)
{
    reply(ChannelReply::notImplemented());
}
