#include "services/images/thumbnail_loader.h"

#include "services/images/decode_scheduler.h"
#include "services/images/image_decoder.h"
#include "services/platform/host_calls.h"
#include "services/images/pdf_thumb_tables.h"
#include "services/images/thumbnail_maker.h"

#include <QCoroTask>
#include <QPainter>
#include <QPointer>

namespace tarvik {

namespace {

// Thumbnails are drawn `edge` points wide from twice as many pixels, so they stay
// sharp on high-density screens.
constexpr int pixelsPerPoint = 2;
constexpr double cornerRadiusPoints = 2.0;

// The cover-fitted square with rounded corners, marked for drawing at `edge` points.
QImage finishThumbnail(const QImage &square, int edge)
{
    if (square.isNull())
        return {};
    QImage rounded(square.size(), QImage::Format_ARGB32_Premultiplied);
    rounded.fill(Qt::transparent);
    QPainter painter(&rounded);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(square));
    const double radius = cornerRadiusPoints * pixelsPerPoint;
    painter.drawRoundedRect(QRectF(rounded.rect()), radius, radius);
    painter.end();
    rounded.setDevicePixelRatio(double(square.width()) / edge);
    return rounded;
}

QSize pixelBox(int edge)
{
    return QSize(edge, edge) * pixelsPerPoint;
}

// Asks the host for the first page of a PDF and settles the shared tables. Runs
// to its end even when the loader that started it is gone: the page is cached for
// every row of the run.
QCoro::Task<> renderPdfThumbnail(QPointer<ThumbnailLoader> loader, QString path, int maxDimension)
{
    QCoro::Task<ChannelReply> rendering = HostCalls::renderPdfPage(path, maxDimension);
    const ChannelReply reply = co_await rendering;
    if (reply.isSuccess() && !reply.value().isValid())
        co_return; // nothing: the path stays "loading" so it is not asked for again
    const auto decoded = QByteArray::fromBase64Encoding(reply.value().toString().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    PdfThumbTables::pdfThumbLoading().remove(path);
    if (!reply.isSuccess() || reply.value().typeId() != QMetaType::QString || !decoded)
        co_return; // a failure: asked for again at the row's next drawing
    PdfThumbTables::pdfThumbCache().insert(path, *decoded);
    if (loader)
        Q_EMIT loader->thumbnailReady(path);
}

// Photos from phones: Qt cannot read them, libheif can.
} // namespace

ThumbnailLoader::ThumbnailLoader(QObject *parent) : ThumbnailLoader(ThumbnailCache(), parent) {}

ThumbnailLoader::ThumbnailLoader(ThumbnailCache store, QObject *parent)
    : QObject(parent),
      m_store(std::move(store)),
      m_scheduler(new DecodeScheduler(workerCount, this)),
      m_cache(cacheKilobytes)
{
    connect(m_scheduler, &DecodeScheduler::finished, this, &ThumbnailLoader::decoded);
}

ThumbnailLoader::~ThumbnailLoader() = default;

QImage ThumbnailLoader::decodeThumbnail(const QString &path, int edge,
                                        const ThumbnailCache &store)
{
    return finishThumbnail(ThumbnailMaker::make(path, pixelBox(edge).width(), store), edge);
}

QString ThumbnailLoader::cacheKey(const FileItem &item, int edge) const
{
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(m_generation)
        .arg(edge)
        .arg(item.modified().toMSecsSinceEpoch())
        .arg(item.size())
        .arg(item.path());
}

QImage ThumbnailLoader::thumbnail(const FileItem &item, int edge)
{
    if (item.isDirectory() || edge <= 0)
        return {};
    if (item.extension() == QLatin1String(".pdf"))
        return pdfThumbnail(item, edge);
    if (!item.isPreviewable() && !item.isHeif())
        return {};
    const QString key = cacheKey(item, edge);
    if (const QImage *cached = m_cache.object(key))
        return *cached;
    if (m_failed.contains(key))
        return {};
    const QString path = item.path();
    m_scheduler->submit(key, path, [path, edge, store = m_store] {
        return decodeThumbnail(path, edge, store);
    });
    return {};
}

QImage ThumbnailLoader::pdfThumbnail(const FileItem &item, int edge)
{
    const QString &path = item.path();
    const auto page = PdfThumbTables::pdfThumbCache().constFind(path);
    if (page == PdfThumbTables::pdfThumbCache().cend()) {
        QSet<QString> &loading = PdfThumbTables::pdfThumbLoading();
        if (!loading.contains(path)) {
            loading.insert(path);
            renderPdfThumbnail(this, path, 2 * edge);
        }
        return {};
    }
    // The page is a small PNG the host made at most 2·edge pixels a side; decoding
    // it here takes well under a millisecond.
    const QString key = QStringLiteral("%1|%2|pdf|%3").arg(m_generation).arg(edge).arg(path);
    if (const QImage *cached = m_cache.object(key))
        return *cached;
    if (m_failed.contains(key))
        return {};
    const QImage image = finishThumbnail(
        ImageDecoder::decode(*page, pixelBox(edge), ImageDecoder::Fit::Cover), edge);
    if (image.isNull())
        m_failed.insert(key);
    else
        m_cache.insert(key, new QImage(image), int(image.sizeInBytes() / 1024) + 1);
    return image;
}

void ThumbnailLoader::decoded(const QString &key, const QString &path, const QImage &image)
{
    // A result decoded before clear() may show the file as it was: drop it and let
    // the row ask again.
    if (key.section(QLatin1Char('|'), 0, 0) == QString::number(m_generation)) {
        if (image.isNull())
            m_failed.insert(key);
        else
            m_cache.insert(key, new QImage(image), int(image.sizeInBytes() / 1024) + 1);
    }
    Q_EMIT thumbnailReady(path);
}

void ThumbnailLoader::keepOnly(const QSet<QString> &visible)
{
    m_scheduler->keepOnlyTags(visible);
}

void ThumbnailLoader::clear()
{
    ++m_generation;
    m_cache.clear();
    m_failed.clear();
}

void ThumbnailLoader::forget(const QString &path)
{
    m_store.forget(path);
}

void ThumbnailLoader::setStallLimit(int milliseconds)
{
    m_scheduler->setStallLimit(milliseconds);
}

} // namespace tarvik
