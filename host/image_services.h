#pragma once

#include "models/journal_step_handle.h"
#include "services/platform/channel_reply.h"

#include <QString>

#include <memory>
#include <optional>

namespace tarvik {

class ImageMetadataStore;

// The host's image metadata services: a photo's title and caption. Arguments
// arrive already validated by the dispatcher. Every method runs on the host's
// worker thread.
class ImageServices
{
public:
    ImageServices();
    ~ImageServices();

    ChannelReply readImageMetadata(const QString &path);
    ChannelReply writeImageMetadata(const JournalStepHandle &step, const QString &path,
                                    const std::optional<QString> &title,
                                    const std::optional<QString> &caption);

private:
    std::unique_ptr<ImageMetadataStore> m_metadata;
};

} // namespace tarvik
