#pragma once

#include "services/channel_reply.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class FileServices;
class ImageServices;

// Routes one channel call to its handler after checking the argument's shape.
// Runs on the host's worker thread; keeps no state between calls.
class ChannelDispatcher
{
public:
    // May be called from any thread, exactly once per call.
    using Reply = std::function<void(ChannelReply)>;

    ChannelDispatcher();
    ~ChannelDispatcher();

    void dispatch(const QString &method, const QVariant &argument, const Reply &reply);

private:
    std::unique_ptr<FileServices> m_files;
    std::unique_ptr<ImageServices> m_images;
};
