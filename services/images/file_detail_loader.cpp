/*
 * Gathers the details of one file from several asynchronous reads and emits them again as each
 * part arrives. `setFile` marks the expected parts as pending and starts their reads; each part
 * ends in `settle`, which clears its bit. EXIF reads and PDF rendering carry the generation they
 * started under, while decoded pictures are matched by a key that contains it. A result that no
 * longer matches is dropped before it touches the details.
 */
#include "services/images/file_detail_loader.h"

#include "services/images/decode_scheduler.h"
#include "services/platform/host_calls.h"
#include "services/images/image_decoder.h"

#include <QPointer>

namespace tarvik {

// One worker, so pictures are decoded one at a time; a decode already running for an earlier file
// holds the slot until it ends or is abandoned.
FileDetailLoader::FileDetailLoader(QObject *parent)
    : QObject(parent), m_decoder(new DecodeScheduler(1, this))
{
    connect(m_decoder, &DecodeScheduler::finished, this,
            [this](const QString &key, const QString &, const QImage &image) {
                pictureDecoded(key, image);
            });
}

FileDetailLoader::~FileDetailLoader() = default;

void FileDetailLoader::setFile(const std::optional<FileItem> &file, int revision)
{
    // No file before and no file now also counts as the same path.
    const bool samePath = file.has_value() == m_details.has_value()
        && (!file || file->path() == m_details->item.path());
    if (samePath && revision == m_revision) {
        if (!file || file == m_details->item)
            return;
        // The generation stays as it is, so reads under way still deliver into these details.
        m_details->item = *file;
        Q_EMIT detailsChanged(m_details);
        return;
    }

    ++m_generation;
    m_revision = revision;
    // Submitted keys are never empty, so a decode still running for the previous file matches
    // nothing from here on.
    m_pictureKey.clear();
    // Pictures still queued for files no longer shown are not decoded at all.
    m_decoder->keepOnlyTags({});
    m_details.reset();
    if (file) {
        m_details.emplace(*file);
        // The pending bits are set before any read starts, under the same conditions that start
        // the reads below. A bit without a read would stay pending for good.
        if (file->isImage())
            m_details->pending |= FileDetails::ExifDate | FileDetails::Location
                                  | FileDetails::Metadata;
        const bool pdf = file->extension() == QLatin1String(".pdf");
        if (file->isPreviewable() || pdf || file->isHeif())
            m_details->pending |= FileDetails::Preview;
        if (file->isImage()) {
            readCaptureTime();
            read(FileDetails::Location, &FileDetails::location, &ExifService::readGpsLocation);
            read(FileDetails::Metadata, &FileDetails::metadata,
                 &ExifService::readImageMetadata);
        }
        // HEIC and HEIF photos are no previewable type of the listing, yet the
        // decoder takes them to libheif, so the panel shows their picture too.
        if (file->isPreviewable() || file->isHeif())
            decodePicture();
        else if (pdf)
            renderPdfPage(file->path(), m_generation);
    }
    Q_EMIT detailsChanged(m_details);
}

// The three EXIF reads share one shape; each runs on the EXIF service's workers.
template<typename T>
void FileDetailLoader::read(FileDetails::Part part, std::optional<T> FileDetails::*field,
                            QCoro::Task<std::optional<T>> (ExifService::*reader)(const QString &))
{
    QCoro::connect((m_exif.*reader)(m_details->item.path()), this,
                   [this, part, field, generation = m_generation](const std::optional<T> &value) {
                       // Checked before `m_details` is touched: only `setFile` empties it, and it
                       // raises the generation first, so a matching generation means the details
                       // are there.
                       if (generation != m_generation)
                           return;
                       (*m_details).*field = value;
                       // Settled without a value too: the part is then known to be absent rather
                       // than still awaited.
                       settle(part);
                   });
}

// The capture date with its zone; the date alone is its wall-clock time.
void FileDetailLoader::readCaptureTime()
{
    // Apart from `read` because one result fills two fields, the capture and the date derived from
    // it.
    QCoro::connect(m_exif.readCaptureTime(m_details->item.path()), this,
                   [this, generation = m_generation](const std::optional<CaptureTime> &capture) {
                       if (generation != m_generation)
                           return;
                       m_details->capture = capture;
                       m_details->exifDate =
                           capture ? std::optional<QDateTime>(capture->wallTime()) : std::nullopt;
                       settle(FileDetails::ExifDate);
                   });
}

void FileDetailLoader::decodePicture()
{
    const QString path = m_details->item.path();
    // The generation makes a new revision of the same path a new key, as in "image|7|a.jpg" and
    // "image|8|a.jpg"; the scheduler ignores a key that is still running. The path is inserted
    // last, so a "%1" in a file name is left alone.
    m_pictureKey = QStringLiteral("image|%1|%2").arg(m_generation).arg(path);
    const QSize box(previewPixelSide, previewPixelSide);
    // HEIF content goes to libheif, whose own thumbnail serves when it is large
    // enough for the box.
    m_decoder->submit(m_pictureKey, path, [path, box] {
        return ImageDecoder::decode(path, box, ImageDecoder::Fit::Contain);
    });
}

// The path is taken by value because the coroutine outlives the call that started it, and a
// reference could dangle after the wait.
QCoro::Task<> FileDetailLoader::renderPdfPage(QString path, quint64 generation)
{
    QPointer<FileDetailLoader> self(this);
    QCoro::Task<ChannelReply> rendering =
        HostCalls::renderPdfPage(path, FileDetailLoader::pdfPreviewDimension);
    const ChannelReply reply = co_await rendering;
    // The loader may be destroyed during the wait, so `self` is tested before any member,
    // `m_generation` included.
    if (!self || generation != m_generation)
        co_return;
    if (!reply.isSuccess()) {
        m_details->previewFailure = reply.errorText();
        settle(FileDetails::Preview);
        co_return;
    }
    std::optional<QByteArray> png;
    if (reply.value().typeId() == QMetaType::QString) {
        // One invalid character rejects the whole reply; by default the decoder would skip it and
        // return damaged bytes.
        const auto decoded = QByteArray::fromBase64Encoding(
            reply.value().toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (decoded)
            png = *decoded;
    }
    if (!png) {
        m_details->previewFailure = tr("The page could not be rendered");
        settle(FileDetails::Preview);
        co_return;
    }
    // Set only now, since there is no picture to wait for until the host has answered. The preview
    // stays pending until `pictureDecoded`.
    m_pictureKey = QStringLiteral("pdf|%1|%2").arg(generation).arg(path);
    const QSize box(previewPixelSide, previewPixelSide);
    m_decoder->submit(m_pictureKey, path, [bytes = *png, box] {
        return ImageDecoder::decode(bytes, box, ImageDecoder::Fit::Contain);
    });
}

void FileDetailLoader::pictureDecoded(const QString &key, const QImage &image)
{
    if (key != m_pictureKey || !m_details)
        return; // decoded for a file, or a revision of it, that is no longer shown
    m_details->preview = image;
    // A null image means a failed decode or one abandoned at the scheduler's stall limit; both are
    // reported alike.
    if (image.isNull())
        m_details->previewFailure = tr("The picture could not be decoded");
    settle(FileDetails::Preview);
}

// Needs `m_details` to hold a value, which callers ensure by checking the generation or the key
// first. Other pending bits are kept.
void FileDetailLoader::settle(FileDetails::Part part)
{
    m_details->pending &= ~part;
    Q_EMIT detailsChanged(m_details);
}

} // namespace tarvik
