#include "services/ai/image_prep_service.h"

#include "models/file_item.h"
#include "services/platform/host_calls.h"
#include "services/platform/worker_pool.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace tarvik {

namespace {

QThreadPool &decodePool()
{
    // The engine prepares one image at a time; two threads leave room for
    // another caller without letting decoders pile up in memory.
    static QThreadPool &pool = WorkerPool::bounded(2);
    return pool;
}

// libjpeg fills a cut-off file with grey and reports success, so a JPEG whose
// last scan is not closed by an end-of-image marker is taken as truncated.
// Entropy-coded data never holds FF DA or FF D9, so the last start-of-scan
// marker is the real one even when an EXIF thumbnail precedes it.
bool jpegLooksComplete(const QByteArray &bytes)
{
    const qsizetype lastScan = bytes.lastIndexOf("\xFF\xDA");
    return lastScan >= 0 && bytes.indexOf("\xFF\xD9", lastScan) >= 0;
}

std::optional<QByteArray> readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > ImagePrepService::maxFileBytes)
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

std::optional<QByteArray> readAndEncode(const QString &path, int maxDimension)
{
    const std::optional<QByteArray> bytes = readFile(path);
    return bytes ? ImagePrepService::encodeForApi(*bytes, maxDimension) : std::nullopt;
}

} // namespace

QSize ImagePrepService::scaledSize(QSize source, int maxDimension)
{
    const int w = source.width();
    const int h = source.height();
    if (w <= maxDimension && h <= maxDimension)
        return source;
    if (w < h)
        return QSize(qMax(1, int(qRound64(double(w) * maxDimension / h))), maxDimension);
    return QSize(maxDimension, qMax(1, int(qRound64(double(h) * maxDimension / w))));
}

std::optional<QByteArray> ImagePrepService::encodeForApi(const QByteArray &bytes, int maxDimension)
{
    if (bytes.isEmpty() || maxDimension <= 0)
        return std::nullopt;
    QByteArray data = bytes;
    QBuffer input(&data);
    input.open(QIODevice::ReadOnly);
    QImageReader reader(&input);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true); // the model reads upright photos better
    reader.setAllocationLimit(decoderAllocationLimitMb);
    if (!reader.canRead())
        return std::nullopt;
    if (reader.format() == "jpeg" && !jpegLooksComplete(bytes))
        return std::nullopt;

    const QSize source = reader.size();
    if (source.isValid()) {
        if (qint64(source.width()) * source.height() > maxSourcePixels)
            return std::nullopt;
        const QSize target = scaledSize(source, maxDimension);
        if (target != source)
            reader.setScaledSize(target); // JPEG decodes straight to a smaller size
    }
    QImage image = reader.read(); // an animation gives its first frame
    if (image.isNull())
        return std::nullopt;
    const QSize target = scaledSize(image.size(), maxDimension);
    if (target != image.size())
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    if (image.hasAlphaChannel()) {
        // JPEG has no transparency; transparent parts become white, not black.
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
        painter.end();
        image = flat;
    }

    QByteArray jpeg;
    QBuffer output(&jpeg);
    output.open(QIODevice::WriteOnly);
    QImageWriter writer(&output, "jpeg");
    writer.setQuality(80);
    if (!writer.write(image))
        return std::nullopt;
    return jpeg;
}

QCoro::Task<std::optional<PreparedImage>> ImagePrepService::prepareForApi(QString path,
                                                                          int maxDimension) const
{
    const QString extension = FileItem::extensionOf(path.section(QLatin1Char('/'), -1));
    if (!FileItem::imageExtensions().contains(extension))
        co_return std::nullopt;

    // Tasks, futures and their arguments are named locals throughout: GCC 12
    // mishandles temporaries that live across a co_await.
    std::optional<QByteArray> jpeg;
    if (extension == QLatin1String(".heic") || extension == QLatin1String(".heif")
        || extension == QLatin1String(".hif")) {
        QCoro::Task<ChannelReply> converting = HostCalls::convertHeicToJpeg(path);
        const ChannelReply reply = co_await converting;
        if (!reply.isSuccess() || reply.value().typeId() != QMetaType::QString)
            co_return std::nullopt;
        auto decoded = QByteArray::fromBase64Encoding(reply.value().toString().toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            co_return std::nullopt;
        const QByteArray bytes = *decoded;
        QFuture<std::optional<QByteArray>> work =
            QtConcurrent::run(&decodePool(), &ImagePrepService::encodeForApi, bytes, maxDimension);
        jpeg = co_await work;
    } else {
        QFuture<std::optional<QByteArray>> work =
            QtConcurrent::run(&decodePool(), &readAndEncode, path, maxDimension);
        jpeg = co_await work;
    }
    if (!jpeg)
        co_return std::nullopt;
    co_return PreparedImage{QString::fromLatin1(jpeg->toBase64()), QStringLiteral("image/jpeg")};
}

} // namespace tarvik
