#pragma once

#include "services/channel_reply.h"

#include <QString>

#include <functional>
#include <optional>

// The host's image and place services: PDF pages, HEIC conversion, title/caption
// metadata and geocoding. Arguments arrive already validated by the dispatcher.
// Every method runs on the host's worker thread.
class ImageServices
{
public:
    using Reply = std::function<void(ChannelReply)>;

    ImageServices();
    ~ImageServices();

    ChannelReply renderPdfPage(const QString &path, int maxDimension);
    ChannelReply convertHeicToJpeg(const QString &path);
    // Answers later, from the network reply; `reply` may be called from any thread.
    void geocodeAddress(const QString &address, const Reply &reply);
    ChannelReply readImageMetadata(const QString &path);
    ChannelReply writeImageMetadata(const QString &path, const std::optional<QString> &title,
                                    const std::optional<QString> &caption);
};
