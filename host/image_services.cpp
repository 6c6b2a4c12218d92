#include "host/image_services.h"

ImageServices::ImageServices() = default;
ImageServices::~ImageServices() = default;

ChannelReply ImageServices::renderPdfPage(const QString &, int)
{
    return ChannelReply::notImplemented();
}

ChannelReply ImageServices::convertHeicToJpeg(const QString &)
{
    return ChannelReply::notImplemented();
}

void ImageServices::geocodeAddress(const QString &, const Reply &reply)
{
    reply(ChannelReply::notImplemented());
}

ChannelReply ImageServices::readImageMetadata(const QString &)
{
    return ChannelReply::notImplemented();
}

ChannelReply ImageServices::writeImageMetadata(const QString &, const std::optional<QString> &,
                                               const std::optional<QString> &)
{
    return ChannelReply::notImplemented();
}
