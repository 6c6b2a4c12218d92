#pragma once

#include "services/platform/channel_reply.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace tarvik {

class DesktopCalls;
class FileServices;
class ImageServices;

// Routes one channel call to its handler after checking the argument's shape.
// Runs on the host's worker thread; keeps no state between calls. Every call is
// answered exactly once: a malformed argument never reaches a system call.
class ChannelDispatcher
{
public:
    // May be called from any thread, exactly once per call.
    using Reply = std::function<void(ChannelReply)>;

    ChannelDispatcher();
    ~ChannelDispatcher();

    void dispatch(const QString &method, const QVariant &argument, const Reply &reply);

private:
    using Handler = void (ChannelDispatcher::*)(const QVariant &, const Reply &);
    struct Route
    {
        const char *method;
        Handler handler;
    };
    static const Route routes[];

    void createBookmark(const QVariant &argument, const Reply &reply);
    void resolveBookmark(const QVariant &argument, const Reply &reply);
    void renameFile(const QVariant &argument, const Reply &reply);
    void setFileDates(const QVariant &argument, const Reply &reply);
    void renameFiles(const QVariant &argument, const Reply &reply);
    void setFileDatesBatch(const QVariant &argument, const Reply &reply);
    void getFileDates(const QVariant &argument, const Reply &reply);
    void getFileDatesBatch(const QVariant &argument, const Reply &reply);
    void stopAccessing(const QVariant &argument, const Reply &reply);
    void revealInFinder(const QVariant &argument, const Reply &reply);
    void copyToClipboard(const QVariant &argument, const Reply &reply);
    void moveToTrash(const QVariant &argument, const Reply &reply);
    void renderPdfPage(const QVariant &argument, const Reply &reply);
    void convertHeicToJpeg(const QVariant &argument, const Reply &reply);
    void geocodeAddress(const QVariant &argument, const Reply &reply);
    void readImageMetadata(const QVariant &argument, const Reply &reply);
    void writeImageMetadata(const QVariant &argument, const Reply &reply);

    // The desktop calls, made at the first such call: the command line gets
    // them only once its AI command has loaded the window's library.
    DesktopCalls *desktop();

    std::unique_ptr<FileServices> m_files;
    std::unique_ptr<ImageServices> m_images;
    std::unique_ptr<DesktopCalls> m_desktop;
};

} // namespace tarvik
