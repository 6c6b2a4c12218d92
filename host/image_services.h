#pragma once

#include "services/channel_reply.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Geocoder;
class HeicConverter;
class ImageMetadataStore;
class PdfPageRenderer;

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
    // Answers later, from the network reply, on the calling thread (which must run
    // an event loop); `reply` is called exactly once.
    void geocodeAddress(const QString &address, const Reply &reply);
    ChannelReply readImageMetadata(const QString &path);
    ChannelReply writeImageMetadata(const QString &path, const std::optional<QString> &title,
                                    const std::optional<QString> &caption);

private:
    std::unique_ptr<PdfPageRenderer> m_pdf;
    std::unique_ptr<HeicConverter> m_heic;
    std::unique_ptr<ImageMetadataStore> m_metadata;
    std::unique_ptr<Geocoder> m_geocoder;
};
