#include "host/image_services.h"

#include "host/geocoder.h"
#include "host/heic_converter.h"
#include "host/image_metadata_store.h"
#include "host/pdf_page_renderer.h"

namespace {

ChannelReply base64(const QByteArray &bytes)
{
    return ChannelReply::success(QString::fromLatin1(bytes.toBase64()));
}

ChannelReply pdfError(const char *message)
{
    return ChannelReply::error(QStringLiteral("PDF_ERROR"), QString::fromLatin1(message));
}

ChannelReply metaError(const char *message)
{
    return ChannelReply::error(QStringLiteral("META_ERROR"), QString::fromLatin1(message));
}

} // namespace

ImageServices::ImageServices()
    : m_pdf(std::make_unique<PdfPageRenderer>()),
      m_heic(std::make_unique<HeicConverter>()),
      m_metadata(std::make_unique<ImageMetadataStore>()),
      m_geocoder(std::make_unique<Geocoder>())
{
}

ImageServices::~ImageServices() = default;

ChannelReply ImageServices::renderPdfPage(const QString &path, int maxDimension)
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
        break;
    }
    return pdfError("Could not encode PNG");
}

ChannelReply ImageServices::convertHeicToJpeg(const QString &path)
{
    if (const std::optional<QByteArray> jpeg = m_heic->toJpeg(path))
        return base64(*jpeg);
    return ChannelReply::error(QStringLiteral("CONVERT_ERROR"),
                               QStringLiteral("Could not convert HEIC to JPEG"));
}

void ImageServices::geocodeAddress(const QString &address, const Reply &reply)
{
    m_geocoder->geocode(address, reply);
}

ChannelReply ImageServices::readImageMetadata(const QString &path)
{
    return ChannelReply::success(m_metadata->read(path));
}

ChannelReply ImageServices::writeImageMetadata(const QString &path,
                                               const std::optional<QString> &title,
                                               const std::optional<QString> &caption)
{
    using Failure = ImageMetadataStore::WriteResult::Failure;
    switch (m_metadata->write(path, title, caption).failure) {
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
