#pragma once

#include "services/platform/channel_reply.h"

#include <QString>

#include <functional>
#include <memory>

namespace tarvik {

// The host's calls that need more than the file system: the desktop session
// (reveal, clipboard), the network (place search) or a picture library (PDF
// pages, HEIC conversion). They live with the window's library, so a program
// that does not load it (the command line, for most of its commands) starts
// without those libraries; a program that does installs them
// (DesktopServices::install). Without them, these calls are not implemented.
class DesktopCalls
{
public:
    using Reply = std::function<void(ChannelReply)>;
    using Factory = std::unique_ptr<DesktopCalls> (*)();

    virtual ~DesktopCalls() = default;

    virtual ChannelReply revealInFinder(const QString &path) = 0;
    virtual ChannelReply copyToClipboard(const QString &path) = 0;
    virtual ChannelReply renderPdfPage(const QString &path, int maxDimension) = 0;
    virtual ChannelReply convertHeicToJpeg(const QString &path) = 0;
    // Answers later, on the calling thread (which must run an event loop);
    // `reply` is called exactly once.
    virtual void geocodeAddress(const QString &address, const Reply &reply) = 0;

    static void setFactory(Factory factory);
    // A fresh set of calls, or nothing when no factory is installed.
    static std::unique_ptr<DesktopCalls> make();
};

} // namespace tarvik
