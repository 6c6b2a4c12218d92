/*
 * Builds the turned content of an image file in memory and, as a separate step, replaces the file
 * with it. prepareNow reads the whole file and picks a route by its leading bytes: JPEG, TIFF and
 * PNG go to their own routines, everything else is decoded, turned and encoded again through Qt,
 * with exiv2 moving the metadata across. The outcome is a Prepared whose status starts as Failed
 * and becomes Ready only once the bytes are complete, so an early return reports failure by
 * itself. The coroutines run the blocking functions on one shared pool.
 */
#include "services/images/image_rotator.h"

#include "services/metadata/exif_block_editor.h"
#include "services/metadata/exif_service.h"
#include "services/metadata/exiv2_runtime.h"
#include "services/images/image_decoder.h"
#include "services/images/png_rotation.h"
#include "services/metadata/jpeg_head.h"
#include "services/metadata/jpeg_rotation.h"
#include "services/metadata/tiff_block_patcher.h"
#include "services/platform/worker_pool.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QThreadPool>
#include <QTransform>
#include <QtConcurrent>

#include <exiv2/exiv2.hpp>

namespace tarvik {

namespace {

QThreadPool &rotationPool()
{
    // The static reference is bound once, so all the jobs of this class share the pool that the
    // first call returned.
    static QThreadPool &pool = WorkerPool::bounded(1);
    return pool;
}

// Formats whose metadata exiv2 can move into a freshly encoded file without
// touching the image structure.
bool canCarryMetadata(const QByteArray &format)
{
    return format == "jpeg" || format == "png" || format == "webp";
}

bool isTiff(const QByteArray &bytes)
{
    // The length is given because both marks hold a zero byte: without it the literals would end
    // there, as "II*" and "MM".
    return bytes.startsWith(QByteArray("II*\0", 4)) || bytes.startsWith(QByteArray("MM\0*", 4));
}

// A TIFF's first directory says how to show its picture; that tag is set to
// show it turned, patched in place, so nothing else of the file moves.
ImageRotator::Prepared orientTiff(const QByteArray &original, JpegRotation::Turn turn)
{
    ImageRotator::Prepared result;
    result.format = "tiff";
    // 1 is the normal orientation, used when the tag is missing or, below, when its value lies
    // outside 1 to 8.
    int orientation = 1;
    Exiv2Runtime::prepare();
    try {
        Exiv2::ExifData exif;
        Exiv2::ExifParser::decode(exif, reinterpret_cast<const Exiv2::byte *>(original.constData()),
                                  uint32_t(original.size()));
        if (const auto it = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation")); it != exif.end())
            orientation = int(it->toLong());
    } catch (...) {
        result.status = ImageRotator::Status::NotDecodable;
        return result;
    }
    if (orientation < 1 || orientation > 8)
        orientation = 1;
    ExifTagEdits edits;
    // The turn is added to the orientation already recorded instead of replacing it: a file stored
    // with 6 (shown a quarter turn clockwise) and turned right gets 3, a half turn.
    edits.setShorts("Exif.Image.Orientation",
                    {quint16(JpegTransform::toOrientation(JpegTransform::then(
                        JpegTransform::fromOrientation(orientation), JpegRotation::operation(turn))))});
    const std::optional<QByteArray> patched = TiffBlockPatcher::patch(original, edits);
    if (!patched) {
        // The status is still Failed here, so only the reason has to be set.
        result.error = QStringLiteral("its TIFF structure cannot be changed safely");
        return result;
    }
    result.bytes = *patched;
    result.metadataCarried = true;
    result.tagged = true;
    result.status = ImageRotator::Status::Ready;
    return result;
}

// Moves EXIF, IPTC and XMP from `original` into `encoded` with the orientation
// reset. Nothing when exiv2 cannot do it; then `encoded` is used as it is.
std::optional<QByteArray> carryMetadata(const QByteArray &original, const QByteArray &encoded,
                                        const QSize &size)
{
    try {
        auto source = Exiv2::ImageFactory::open(
            reinterpret_cast<const Exiv2::byte *>(original.constData()), long(original.size()));
        if (!source.get())
            return std::nullopt;
        source->readMetadata();
        // These are copies, so the edits below leave `source` as it was read.
        Exiv2::ExifData exif = source->exifData();
        Exiv2::IptcData iptc = source->iptcData();
        Exiv2::XmpData xmp = source->xmpData();
        // Returning the unchanged bytes instead of nullopt counts as carried, so the caller does
        // not go looking for a date and a position.
        if (exif.empty() && iptc.empty() && xmp.empty())
            return encoded; // nothing to carry
        if (!exif.empty()) {
            // The pixels were already brought upright when they were decoded; with the old value a
            // viewer would turn them a second time.
            exif["Exif.Image.Orientation"] = uint16_t(1);
            // The embedded preview still shows the old turn; drop it rather than lie.
            Exiv2::ExifThumb(exif).erase();
            for (const char *key : {"Exif.Photo.PixelXDimension", "Exif.Photo.PixelYDimension"}) {
                const auto it = exif.findKey(Exiv2::ExifKey(key));
                if (it != exif.end())
                    exif.erase(it);
            }
            // The size tags describe the turned picture: 4000 × 3000 becomes 3000 × 4000 after a
            // quarter turn. They are set even when the original had none.
            exif["Exif.Photo.PixelXDimension"] = uint32_t(size.width());
            exif["Exif.Photo.PixelYDimension"] = uint32_t(size.height());
        }
        // Looked up first because the index operator would add the property to a file that never
        // had it.
        if (xmp.findKey(Exiv2::XmpKey("Xmp.tiff.Orientation")) != xmp.end())
            xmp["Xmp.tiff.Orientation"] = "1";

        auto target = Exiv2::ImageFactory::open(
            reinterpret_cast<const Exiv2::byte *>(encoded.constData()), long(encoded.size()));
        if (!target.get())
            return std::nullopt;
        target->readMetadata();
        target->setExifData(exif);
        target->setIptcData(iptc);
        target->setXmpData(xmp);
        target->writeMetadata();
        Exiv2::BasicIo &io = target->io();
        // Reading continues from the current position, so the memory file is rewound before it is
        // copied out.
        io.seek(0, Exiv2::BasicIo::beg);
        const long size2 = long(io.size());
        QByteArray out(size2, Qt::Uninitialized);
        // A short read would leave uninitialised bytes at the end of `out`, so it counts as a
        // failure.
        if (io.read(reinterpret_cast<Exiv2::byte *>(out.data()), size2) != size2)
            return std::nullopt;
        return out;
    } catch (...) {
        // Whatever exiv2 throws ends as nullopt: the picture is still turned, and prepareNow reads
        // the date and position separately instead.
        return std::nullopt;
    }
}

} // namespace

bool ImageRotator::wouldLoseQuality(const QString &path, JpegRotation::Turn turn)
{
    const std::optional<QByteArray> head = JpegHead::read(path);
    // A file for which JpegHead::read gives nothing is answered with false, so it is not reported
    // as losing quality.
    return head && !JpegRotation::turnsLosslessly(*head, turn);
}

ImageRotator::Prepared ImageRotator::prepareNow(const QString &path, JpegRotation::Turn turn,
                                                bool tagOnly)
{
    Prepared result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
    const QByteArray original = file.readAll();
    // readAll returns what it got even when an error stopped it, so the error is asked for
    // separately; otherwise a cut-off file could be turned and written back over the whole one.
    if (file.error() != QFileDevice::NoError) {
        result.error = file.errorString();
        return result;
    }
    file.close();

    // A JPEG is turned without decoding where its size allows, its metadata
    // and every other segment kept.
    if (original.startsWith("\xFF\xD8\xFF")) {
        // `tagOnly` matters only on this route: a TIFF gets its tag changed in either case, and
        // the other formats have their pixels turned in either case.
        const JpegRotation::Result turned = tagOnly ? JpegRotation::orient(original, turn)
                                                    : JpegRotation::turn(original, turn);
        result.format = "jpeg";
        // notJpeg is kept apart from other errors: it becomes NotDecodable, while the rest stay
        // Failed and pass their reason on.
        if (turned.error == ExifBlockEditor::notJpeg) {
            result.status = Status::NotDecodable;
            return result;
        }
        if (!turned.error.isEmpty()) {
            result.error = turned.error;
            return result;
        }
        result.bytes = turned.jpeg;
        result.metadataCarried = true;
        result.lossy = !turned.lossless;
        result.tagged = tagOnly;
        result.status = Status::Ready;
        return result;
    }
    if (isTiff(original))
        return orientTiff(original, turn);
    if (PngRotation::isPng(original)) {
        result.format = "png";
        const PngRotation::Result turned = PngRotation::turn(original, JpegRotation::operation(turn));
        if (!turned.error.isEmpty()) {
            result.error = turned.error;
            return result;
        }
        result.bytes = turned.png;
        result.metadataCarried = true;
        result.status = Status::Ready;
        return result;
    }

    QBuffer buffer;
    buffer.setData(original);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // The reader sees a buffer without a file name, so the content decides the format; the same
    // name picks the encoder below.
    result.format = reader.format();
    const QSize declared = reader.size();
    // Asked before any pixel is decoded. One factor is widened first, since 60,000 × 60,000 is 3.6
    // billion and does not fit in an int. A header that gives no size skips this test.
    if (declared.isValid() && qint64(declared.width()) * declared.height() > ImageDecoder::maxPixels) {
        result.error = QStringLiteral("it declares %1 × %2 pixels, more than fit in memory")
                           .arg(declared.width())
                           .arg(declared.height());
        return result;
    }
    const QImage image = reader.read();
    if (image.isNull()) {
        result.status = Status::NotDecodable;
        return result;
    }
    // Tested after the decode, so a broken file is NotDecodable even when its format has no
    // encoder.
    if (!QImageWriter::supportedImageFormats().contains(result.format)) {
        result.status = Status::NoEncoder;
        return result;
    }

    // Positive angles turn clockwise, because Qt's y axis points down.
    const int degrees = turn == JpegRotation::Turn::Right ? 90
        : turn == JpegRotation::Turn::Left                ? -90
                                                          : 180;
    const QImage turned = image.transformed(QTransform().rotate(degrees));
    QBuffer encoded;
    encoded.open(QIODevice::WriteOnly);
    QImageWriter writer(&encoded, result.format);
    if (result.format == "jpeg")
        writer.setQuality(95);
    if (!writer.write(turned)) {
        result.error = writer.errorString();
        return result;
    }

    result.bytes = encoded.data();
    if (canCarryMetadata(result.format)) {
        if (std::optional<QByteArray> withMetadata =
                carryMetadata(original, result.bytes, turned.size())) {
            result.bytes = *withMetadata;
            result.metadataCarried = true;
        }
    }
    // Read only when the re-encode lost them: the caller writes them back.
    if (!result.metadataCarried) {
        // Nothing has been written yet, so `path` still holds the original with its metadata.
        result.dateTaken = ExifService::readDateTimeOriginalNow(path);
        result.gpsLocation = ExifService::readGpsLocationNow(path);
    }
    result.status = Status::Ready;
    return result;
}

AtomicFile::Result ImageRotator::writeNow(const JournalStepHandle &step, const QString &path,
                                          const QByteArray &bytes)
{
    // The callback tells AtomicFile whether all the bytes were taken; a short write returns false.
    return AtomicFile::replace(step, path, [&bytes](QIODevice &out) {
        return out.write(bytes) == bytes.size();
    });
}

// QtConcurrent::run copies its arguments into the job, so the caller's `path` is no longer used
// once the coroutine is suspended.
QCoro::Task<ImageRotator::Prepared> ImageRotator::prepare(const QString &path,
                                                          JpegRotation::Turn turn, bool tagOnly)
{
    // Made before it is awaited (GCC 12 double-destroys temporaries in co_await).
    QFuture<Prepared> work =
        QtConcurrent::run(&rotationPool(), &ImageRotator::prepareNow, path, turn, tagOnly);
    co_return co_await work;
}

QCoro::Task<QStringList> ImageRotator::losingQuality(QStringList paths, JpegRotation::Turn turn)
{
    // One job goes through the whole list on its own copy, so the result keeps the order of
    // `paths`.
    QFuture<QStringList> work = QtConcurrent::run(&rotationPool(), [paths, turn] {
        QStringList lossy;
        for (const QString &path : paths) {
            if (wouldLoseQuality(path, turn))
                lossy << path;
        }
        return lossy;
    });
    co_return co_await work;
}

QCoro::Task<AtomicFile::Result> ImageRotator::write(const JournalStepHandle &step,
                                                    const QString &path, const QByteArray &bytes)
{
    // The job gets its own copies of the step, the path and the bytes, so it does not depend on
    // the caller's references while it writes.
    QFuture<AtomicFile::Result> work =
        QtConcurrent::run(&rotationPool(), &ImageRotator::writeNow, step, path, bytes);
    co_return co_await work;
}

} // namespace tarvik
