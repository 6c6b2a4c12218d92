/*
 * Answers metadata calls by passing them to one store and turning its results into channel
 * replies, with each write failure reduced to a fixed META_ERROR message.
 */
#include "host/image_services.h"

#include "host/image_metadata_store.h"

namespace tarvik {

namespace {

ChannelReply metaError(const char *message)
{
    return ChannelReply::error(QStringLiteral("META_ERROR"), QString::fromLatin1(message));
}

} // namespace

ImageServices::ImageServices()
    : m_metadata(std::make_unique<ImageMetadataStore>())
{
}

// Defined here, where ImageMetadataStore is complete; the header only forward-declares it, and
// unique_ptr cannot delete an incomplete type.
ImageServices::~ImageServices() = default;

ChannelReply ImageServices::readImageMetadata(const QString &path)
{
    // An unreadable or damaged file also gives success, with an empty map.
    return ChannelReply::success(m_metadata->read(path));
}

ChannelReply ImageServices::writeImageMetadata(const JournalStepHandle &step,
                                               const QString &path,
                                               const std::optional<QString> &title,
                                               const std::optional<QString> &caption)
{
    using Failure = ImageMetadataStore::WriteResult::Failure;
    // The store's detail text is dropped here. A HEIF file that opens, given a new title, yields
    // Destination.
    switch (m_metadata->write(step, path, title, caption).failure) {
    case Failure::None:
        return ChannelReply::success();
    case Failure::Open:
        return metaError("Could not open image");
    case Failure::Destination:
        return metaError("Could not create image destination");
    case Failure::Write:
        break;
    }
    return metaError("Failed to write metadata");
}

} // namespace tarvik
