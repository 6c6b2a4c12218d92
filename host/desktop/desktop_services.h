#pragma once

#include "host/desktop_calls.h"

namespace tarvik {

class Geocoder;
class HeicConverter;
class PdfPageRenderer;

// The window library's answer to the host's desktop calls: reveal and
// clipboard through the desktop session, PDF pages, HEIC conversion and place
// search. Arguments arrive already validated by the dispatcher; every method
// runs on the host's worker thread.
class DesktopServices : public DesktopCalls
{
public:
    DesktopServices();
    ~DesktopServices() override;

    // Makes every host channel of this process answer the desktop calls with a
    // DesktopServices of its own.
    static void install();

    ChannelReply revealInFinder(const QString &path) override;
    ChannelReply copyToClipboard(const QString &path) override;
    ChannelReply renderPdfPage(const QString &path, int maxDimension) override;
    ChannelReply convertHeicToJpeg(const QString &path) override;
    void geocodeAddress(const QString &address, const Reply &reply) override;

private:
    std::unique_ptr<PdfPageRenderer> m_pdf;
    std::unique_ptr<HeicConverter> m_heic;
    std::unique_ptr<Geocoder> m_geocoder;
};

} // namespace tarvik
