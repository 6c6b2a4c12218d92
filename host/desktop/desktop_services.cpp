/*
 * Answers the host's desktop calls, either through the PDF, HEIC and geocoding helpers that each
 * object owns or by posting work to the GUI thread. Page rendering and conversion return their
 * result directly, images as Base64 text. Reveal and clipboard return once their work is queued,
 * and geocoding answers later through the callback it is given.
 */
#include "host/desktop/desktop_services.h"

#include "host/desktop/geocoder.h"
#include "host/desktop/heic_converter.h"
#include "host/desktop/pdf_page_renderer.h"
#include "host/system_error.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace tarvik {

namespace {

ChannelReply base64(const QByteArray &bytes)
{
    return ChannelReply::success(QString::fromLatin1(bytes.toBase64()));
}

ChannelReply pdfError(const char *message)
{
    return ChannelReply::error(QStringLiteral("PDF_ERROR"), QString::fromLatin1(message));
}

// Clipboard and desktop calls belong to the application's thread. Without a GUI
// application (the command-line front) there is no desktop to talk to.
void onGuiThread(std::function<void()> work)
{
    // The cast gives null both without an application and with a plain QCoreApplication; the work
    // is then dropped without a word to the caller.
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app)
        return;
    // Queued, so the caller never waits for the GUI thread. The work runs after the calling method
    // has returned and must capture what it needs by value.
    QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

} // namespace

void DesktopServices::install()
{
    DesktopCalls::setFactory(
        []() -> std::unique_ptr<DesktopCalls> { return std::make_unique<DesktopServices>(); });
}

DesktopServices::DesktopServices()
    : m_pdf(std::make_unique<PdfPageRenderer>()),
      m_heic(std::make_unique<HeicConverter>()),
      m_geocoder(std::make_unique<Geocoder>())
{
}

// Defined here because the header only forward-declares the helpers, and unique_ptr needs their
// complete types to delete them.
DesktopServices::~DesktopServices() = default;

ChannelReply DesktopServices::revealInFinder(const QString &path)
{
    // A path without a native form is still answered with success, and nothing is opened.
    if (!nativePath(path))
        return ChannelReply::success();
    const QUrl url = QUrl::fromLocalFile(path);
    onGuiThread([url] { QDesktopServices::openUrl(url); });
    return ChannelReply::success();
}

ChannelReply DesktopServices::copyToClipboard(const QString &path)
{
    if (!nativePath(path))
        return ChannelReply::success();
    const QUrl url = QUrl::fromLocalFile(path);
    onGuiThread([url] {
        // Made inside the queued work, so nothing is allocated when there is no GUI application.
        // The clipboard takes ownership in setMimeData.
        auto *data = new QMimeData;
        data->setUrls({url});
        // GNOME-style file managers paste a file only from their own format.
        data->setData(QStringLiteral("x-special/gnome-copied-files"),
                      QByteArrayLiteral("copy\n") + url.toEncoded());
        QGuiApplication::clipboard()->setMimeData(data);
    });
    return ChannelReply::success();
}

ChannelReply DesktopServices::renderPdfPage(const QString &path, int maxDimension)
{
    const PdfPageRenderer::Result page = m_pdf->render(path, maxDimension);
    switch (page.failure) {
    case PdfPageRenderer::Failure::None:
        return base64(page.png);
    case PdfPageRenderer::Failure::Open:
        return pdfError("Could not open PDF");
    case PdfPageRenderer::Failure::Context:
        return pdfError("Could not create graphics context");
    case PdfPageRenderer::Failure::Render:
        return pdfError("Could not render page");
    case PdfPageRenderer::Failure::Encode:
        // Encode leaves the switch for the last return, which also gives the function an answer
        // for a value outside the enumeration.
        break;
    }
    return pdfError("Could not encode PNG");
}

ChannelReply DesktopServices::convertHeicToJpeg(const QString &path)
{
    if (const std::optional<QByteArray> jpeg = m_heic->toJpeg(path))
        return base64(*jpeg);
    return ChannelReply::error(QStringLiteral("CONVERT_ERROR"),
                               QStringLiteral("Could not convert HEIC to JPEG"));
}

void DesktopServices::geocodeAddress(const QString &address, const Reply &reply)
{
    m_geocoder->geocode(address, reply);
}

} // namespace tarvik
