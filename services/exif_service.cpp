#include "services/exif_service.h"

#include "services/atomic_file.h"
#include "services/image_content_type.h"
#include "services/jpeg_exif_splice.h"
#include "services/native_channel.h"

#include <QFile>
#include <QFileInfo>
#include <QThreadPool>
#include <QTimeZone>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <exiv2/exiv2.hpp>
#include <exiv2/webpimage.hpp>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <mutex>

namespace {

// ---------------------------------------------------------------------------
// exiv2 set-up and the one wrapper that opens files with it

// Warnings and errors exiv2 reported on this thread since the counter was last
// cleared. A block that drew complaints while being decoded was not understood
// completely, and rewriting it would drop what exiv2 skipped.
thread_local int exivComplaints = 0;

void countComplaint(int level, const char *)
{
    if (level >= Exiv2::LogMsg::warn)
        ++exivComplaints;
}

void lockXmp(void *data, bool lock)
{
    auto *mutex = static_cast<std::mutex *>(data);
    if (lock)
        mutex->lock();
    else
        mutex->unlock();
}

void prepareExiv2()
{
    static std::once_flag once;
    std::call_once(once, [] {
        static std::mutex xmpMutex;
        // The XMP toolkit is not thread-safe unless it is given a lock up front.
        Exiv2::XmpParser::initialize(lockXmp, &xmpMutex);
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::warn);
        Exiv2::LogMsg::setHandler(countComplaint);
        Exiv2::enableBMFF(true);
    });
}

QThreadPool &readPool()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, 4));
        return p;
    }();
    return *pool;
}

QThreadPool &writePool()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(1);
        return p;
    }();
    return *pool;
}

// Opens `path` with the exiv2 reader for the format its first bytes show. Only
// the formats we need are handed over, each to its own reader, so exiv2's own
// format detection (and its video parsers) never sees the file.
Exiv2::Image::AutoPtr openImage(const QString &path)
{
    Exiv2::BasicIo::AutoPtr io(new Exiv2::FileIo(QFile::encodeName(path).toStdString()));
    if (io->open() != 0)
        return Exiv2::Image::AutoPtr();
    QByteArray head(ImageContentType::headLength, Qt::Uninitialized);
    head.resize(io->read(reinterpret_cast<Exiv2::byte *>(head.data()), head.size()));
    const bool failed = io->error() != 0;
    io->close();
    if (failed)
        return Exiv2::Image::AutoPtr();

    Exiv2::Image::AutoPtr image;
    switch (ImageContentType::sniff(head)) {
    case ImageContentType::Kind::Jpeg: image = Exiv2::newJpegInstance(io, false); break;
    case ImageContentType::Kind::Png: image = Exiv2::newPngInstance(io, false); break;
    case ImageContentType::Kind::Tiff: image = Exiv2::newTiffInstance(io, false); break;
    case ImageContentType::Kind::WebP: image = Exiv2::newWebPInstance(io, false); break;
    case ImageContentType::Kind::Heif: image = Exiv2::newBmffInstance(io, false); break;
    case ImageContentType::Kind::Unknown: break;
    }
    if (image.get() && !image->good())
        image.reset();
    return image;
}

// Runs `use` on the EXIF tags of `path`; nothing when the file cannot be read.
template<typename Result>
std::optional<Result> withExif(const QString &path,
                               const std::function<std::optional<Result>(const Exiv2::ExifData &)> &use)
{
    prepareExiv2();
    try {
        Exiv2::Image::AutoPtr image = openImage(path);
        if (!image.get())
            return std::nullopt;
        image->readMetadata();
        return use(image->exifData());
    } catch (...) {
        return std::nullopt;
    }
}

// ---------------------------------------------------------------------------
// Tag values

const Exiv2::Exifdatum *find(const Exiv2::ExifData &exif, const char *key)
{
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    return it == exif.end() ? nullptr : &*it;
}

QString textOf(const Exiv2::Exifdatum &datum)
{
    return QString::fromStdString(datum.toString());
}

bool isInteger(Exiv2::TypeId type)
{
    switch (type) {
    case Exiv2::unsignedByte: case Exiv2::unsignedShort: case Exiv2::unsignedLong:
    case Exiv2::signedByte: case Exiv2::signedShort: case Exiv2::signedLong:
        return true;
    default:
        return false;
    }
}

bool isRational(Exiv2::TypeId type)
{
    return type == Exiv2::unsignedRational || type == Exiv2::signedRational;
}

double rationalToDouble(const Exiv2::Value &value, long index)
{
    if (isRational(value.typeId())) {
        const Exiv2::Rational r = value.toRational(index);
        return r.second == 0 ? 0.0 : double(r.first) / double(r.second);
    }
    if (isInteger(value.typeId()))
        return double(value.toLong(index));
    bool ok = false;
    const double number = QString::fromStdString(value.toString(index)).trimmed().toDouble(&ok);
    return ok ? number : 0.0;
}

// Degrees, minutes and seconds of an EXIF coordinate; fewer than three numeric
// values read as 0, and only an exact "S" or "W" makes the value negative.
double dmsRationalsToDecimal(const Exiv2::Value &value, const QString &ref)
{
    const bool numeric = isInteger(value.typeId()) || isRational(value.typeId());
    if (!numeric || value.count() < 3)
        return 0.0;
    const double decimal = rationalToDouble(value, 0) + rationalToDouble(value, 1) / 60.0
        + rationalToDouble(value, 2) / 3600.0;
    return ref == QLatin1String("S") || ref == QLatin1String("W") ? -decimal : decimal;
}

std::optional<QDateTime> captureDate(const Exiv2::ExifData &exif)
{
    const Exiv2::Exifdatum *tag = find(exif, "Exif.Photo.DateTimeOriginal");
    if (!tag)
        tag = find(exif, "Exif.Image.DateTime");
    if (!tag)
        return std::nullopt;
    return ExifService::parseExifDateTime(textOf(*tag));
}

std::optional<GpsLocation> gpsPosition(const Exiv2::ExifData &exif)
{
    const Exiv2::Exifdatum *lat = find(exif, "Exif.GPSInfo.GPSLatitude");
    const Exiv2::Exifdatum *latRef = find(exif, "Exif.GPSInfo.GPSLatitudeRef");
    const Exiv2::Exifdatum *lon = find(exif, "Exif.GPSInfo.GPSLongitude");
    const Exiv2::Exifdatum *lonRef = find(exif, "Exif.GPSInfo.GPSLongitudeRef");
    if (!lat || !latRef || !lon || !lonRef)
        return std::nullopt;

    const double latitude = dmsRationalsToDecimal(lat->value(), textOf(*latRef).trimmed());
    const double longitude = dmsRationalsToDecimal(lon->value(), textOf(*lonRef).trimmed());
    std::optional<double> altitude;
    if (const Exiv2::Exifdatum *alt = find(exif, "Exif.GPSInfo.GPSAltitude"); alt && alt->count() > 0) {
        altitude = rationalToDouble(alt->value(), 0);
        const Exiv2::Exifdatum *altRef = find(exif, "Exif.GPSInfo.GPSAltitudeRef");
        if (altRef && textOf(*altRef).trimmed() == QLatin1String("1"))
            altitude = -*altitude;
    }
    return GpsLocation(latitude, longitude, altitude);
}

// ---------------------------------------------------------------------------
// Building the tags we write

using Dms = std::array<Exiv2::URational, 3>;

// (degrees, 1), (minutes, 1), (seconds in ten-thousandths, 10000) of the
// absolute value; rounded seconds are not carried into the minutes.
Dms decimalToDmsRationals(double decimal)
{
    const double value = std::fabs(decimal);
    const double degrees = std::floor(value);
    const double allMinutes = (value - degrees) * 60.0;
    const double minutes = std::floor(allMinutes);
    const double seconds = std::round((allMinutes - minutes) * 60.0 * 10000.0);
    return {Exiv2::URational(uint32_t(degrees), 1), Exiv2::URational(uint32_t(minutes), 1),
            Exiv2::URational(uint32_t(seconds), 10000)};
}

Exiv2::URationalValue dmsToRationalValue(const Dms &dms)
{
    Exiv2::URationalValue value;
    value.value_.assign(dms.begin(), dms.end());
    return value;
}

void setText(Exiv2::ExifData &exif, const char *key, const QString &text)
{
    const Exiv2::AsciiValue value(text.toStdString());
    exif[key].setValue(&value);
}

void writeGpsTags(Exiv2::ExifData &exif, const GpsLocation &location)
{
    setText(exif, "Exif.GPSInfo.GPSLatitudeRef",
            location.latitude() >= 0 ? QStringLiteral("N") : QStringLiteral("S"));
    const auto latitude = dmsToRationalValue(decimalToDmsRationals(location.latitude()));
    exif["Exif.GPSInfo.GPSLatitude"].setValue(&latitude);
    setText(exif, "Exif.GPSInfo.GPSLongitudeRef",
            location.longitude() >= 0 ? QStringLiteral("E") : QStringLiteral("W"));
    const auto longitude = dmsToRationalValue(decimalToDmsRationals(location.longitude()));
    exif["Exif.GPSInfo.GPSLongitude"].setValue(&longitude);

    // An altitude beyond what an unsigned rational in thousandths can hold is
    // left out rather than written as a wrapped-around number.
    const std::optional<double> altitude = location.altitude();
    const double thousandths = altitude ? std::round(std::fabs(*altitude) * 1000.0) : 0.0;
    if (altitude && std::isfinite(thousandths)
        && thousandths <= double(std::numeric_limits<uint32_t>::max())) {
        Exiv2::DataValue ref(Exiv2::unsignedByte);
        ref.read(*altitude < 0 ? "1" : "0");
        exif["Exif.GPSInfo.GPSAltitudeRef"].setValue(&ref);
        Exiv2::URationalValue value;
        value.value_.assign(1, Exiv2::URational(uint32_t(thousandths), 1000));
        exif["Exif.GPSInfo.GPSAltitude"].setValue(&value);
    }
}

void writeDateTags(Exiv2::ExifData &exif, const QDateTime &dateTime)
{
    const QString text = ExifService::formatExifDateTime(dateTime);
    setText(exif, "Exif.Image.DateTime", text);
    setText(exif, "Exif.Photo.DateTimeOriginal", text);
    setText(exif, "Exif.Photo.DateTimeDigitized", text);
}

// ---------------------------------------------------------------------------
// Rewriting a JPEG's EXIF block

bool isWritableJpegPath(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg");
}

// Groups whose tags must survive the encoder. IFD0 tags are left out of this
// check because the encoder rightly drops the few that have no place in a JPEG.
bool mustSurvive(const Exiv2::Exifdatum &datum)
{
    const std::string group = datum.groupName();
    return group == "Photo" || group == "GPSInfo" || group == "Iop" || group == "Thumbnail"
        || Exiv2::ExifTags::isMakerGroup(group);
}

// The encoder may silently drop large tags to fit a JPEG segment; a block that
// lost anything it should have kept is not written.
bool keepsEverything(const Exiv2::ExifData &expected, const QByteArray &tiff)
{
    Exiv2::ExifData written;
    Exiv2::ExifParser::decode(written, reinterpret_cast<const Exiv2::byte *>(tiff.constData()),
                              uint32_t(tiff.size()));
    for (const Exiv2::Exifdatum &datum : expected) {
        if (mustSurvive(datum) && written.findKey(Exiv2::ExifKey(datum.key())) == written.end())
            return false;
    }
    for (const char *key : {"Exif.Image.DateTime", "Exif.Image.Orientation"}) {
        const auto before = expected.findKey(Exiv2::ExifKey(key));
        const auto after = written.findKey(Exiv2::ExifKey(key));
        if (before != expected.end()
            && (after == written.end() || after->toString() != before->toString()))
            return false;
    }
    return true;
}

QByteArray encodeBlock(const Exiv2::ExifData &exif, const QByteArray &original,
                       Exiv2::ByteOrder order)
{
    Exiv2::Blob blob;
    QByteArray inPlace = original;
    inPlace.detach();
    // Given the old block, exiv2 updates it in place when every new value fits
    // where the old one was, which keeps its layout (and any offsets that maker
    // notes rely on) exactly; otherwise it builds a new block in `blob`.
    const Exiv2::WriteMethod method = Exiv2::ExifParser::encode(
        blob, reinterpret_cast<const Exiv2::byte *>(inPlace.constData()),
        uint32_t(inPlace.size()), order, exif);
    if (method == Exiv2::wmNonIntrusive && !inPlace.isEmpty())
        return inPlace;
    return QByteArray(reinterpret_cast<const char *>(blob.data()), qsizetype(blob.size()));
}

bool rewriteExif(const QString &path, const std::function<void(Exiv2::ExifData &)> &change)
{
    if (!isWritableJpegPath(path))
        return false;
    prepareExiv2();
    try {
        QFile original(path);
        if (!original.open(QIODevice::ReadOnly))
            return false;
        const std::optional<JpegExifSplice::Layout> layout = JpegExifSplice::locate(original);
        if (!layout)
            return false;

        Exiv2::ExifData exif;
        Exiv2::ByteOrder order = Exiv2::bigEndian; // a new block is big-endian
        if (layout->hasExif() && !layout->tiff.isEmpty()) {
            exivComplaints = 0;
            order = Exiv2::ExifParser::decode(
                exif, reinterpret_cast<const Exiv2::byte *>(layout->tiff.constData()),
                uint32_t(layout->tiff.size()));
            if (exivComplaints > 0 || order == Exiv2::invalidByteOrder)
                return false;
        }
        change(exif);

        const QByteArray tiff = encodeBlock(exif, layout->tiff, order);
        if (tiff.isEmpty() || tiff.size() > JpegExifSplice::maxTiffSize
            || !keepsEverything(exif, tiff))
            return false;
        return AtomicFile::replace(path, [&](QIODevice &out) {
                   return JpegExifSplice::write(original, *layout, tiff, out);
               }).ok;
    } catch (...) {
        return false;
    }
}

bool isMetadataPath(const QString &path)
{
    static const QStringList suffixes = {
        QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
        QStringLiteral("tiff"), QStringLiteral("tif"), QStringLiteral("heic"),
        QStringLiteral("heif")};
    return suffixes.contains(QFileInfo(path).suffix().toLower());
}

std::optional<QString> replyText(const QVariantMap &map, const QString &key)
{
    const auto it = map.constFind(key);
    if (it == map.constEnd() || it->isNull())
        return std::nullopt;
    return it->toString();
}

} // namespace

// ---------------------------------------------------------------------------

std::optional<QDateTime> ExifService::readDateTimeOriginalNow(const QString &path)
{
    return withExif<QDateTime>(path, captureDate);
}

std::optional<GpsLocation> ExifService::readGpsLocationNow(const QString &path)
{
    return withExif<GpsLocation>(path, gpsPosition);
}

bool ExifService::writeDatesNow(const QString &path, const QDateTime &dateTime)
{
    return rewriteExif(path, [&](Exiv2::ExifData &exif) { writeDateTags(exif, dateTime); });
}

bool ExifService::writeGpsLocationNow(const QString &path, const GpsLocation &location)
{
    if (!std::isfinite(location.latitude()) || !std::isfinite(location.longitude()))
        return false;
    return rewriteExif(path, [&](Exiv2::ExifData &exif) {
        const std::optional<QDateTime> date = captureDate(exif);
        // Every old GPS tag goes, so no altitude or time stamp of the old
        // position stays behind next to the new one.
        for (auto it = exif.begin(); it != exif.end();) {
            if (it->groupName() == "GPSInfo")
                it = exif.erase(it);
            else
                ++it;
        }
        if (date)
            writeDateTags(exif, *date);
        writeGpsTags(exif, location);
    });
}

QCoro::Task<std::optional<QDateTime>> ExifService::readDateTimeOriginal(const QString &path)
{
    co_return co_await QtConcurrent::run(&readPool(), readDateTimeOriginalNow, path);
}

QCoro::Task<std::optional<GpsLocation>> ExifService::readGpsLocation(const QString &path)
{
    co_return co_await QtConcurrent::run(&readPool(), readGpsLocationNow, path);
}

QCoro::Task<std::optional<ImageMetadata>> ExifService::readImageMetadata(const QString &path)
{
    if (!isMetadataPath(path))
        co_return std::nullopt;
    const ChannelReply reply =
        co_await NativeChannel::instance().call(QStringLiteral("readImageMetadata"), path);
    if (!reply.isSuccess() || reply.value().typeId() != QMetaType::QVariantMap)
        co_return std::nullopt;
    const QVariantMap map = reply.value().toMap();
    if (map.isEmpty())
        co_return std::nullopt;
    co_return ImageMetadata{replyText(map, QStringLiteral("headline")),
                            replyText(map, QStringLiteral("caption")),
                            replyText(map, QStringLiteral("description"))};
}

QCoro::Task<> ExifService::writeDates(const QString &path, const QDateTime &dateTime)
{
    co_await QtConcurrent::run(&writePool(), writeDatesNow, path, dateTime);
}

QCoro::Task<> ExifService::writeGpsLocation(const QString &path, const GpsLocation &location)
{
    co_await QtConcurrent::run(&writePool(), writeGpsLocationNow, path, location);
}

QCoro::Task<> ExifService::writeImageMetadata(const QString &path, const QString &title,
                                              const std::optional<QString> &caption)
{
    if (!isMetadataPath(path))
        co_return;
    QVariantMap argument{{QStringLiteral("path"), path}, {QStringLiteral("title"), title}};
    if (caption)
        argument.insert(QStringLiteral("caption"), *caption);
    co_await NativeChannel::instance().call(QStringLiteral("writeImageMetadata"), argument);
}

std::optional<QDateTime> ExifService::parseExifDateTime(const QString &text)
{
    const QStringList halves = text.split(QLatin1Char(' '));
    if (halves.size() != 2)
        return std::nullopt;
    const QStringList date = halves[0].split(QLatin1Char(':'));
    const QStringList time = halves[1].split(QLatin1Char(':'));
    if (date.size() != 3 || time.size() != 3)
        return std::nullopt;
    std::array<qint64, 6> fields{};
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        fields[i] = (i < 3 ? date[i] : time[i - 3]).toInt(&ok, 10);
        if (!ok)
            return std::nullopt;
    }
    const auto [year, month, day, hour, minute, second] = fields;
    // Cameras write "0000:00:00 00:00:00" for an unknown date; the calendar has
    // no year 0, so such a text is no date rather than one in 2 BC.
    if (year == 0)
        return std::nullopt;

    // Out-of-range fields carry into the next larger one, as in a calendar
    // that counts on (month 13 is January of the next year, second 60 the next
    // minute). A year the calendar has no room for gives nothing.
    const qint64 monthIndex = year * 12 + (month - 1);
    const int normalYear = int(monthIndex >= 0 ? monthIndex / 12 : (monthIndex - 11) / 12);
    const int normalMonth = int(monthIndex - qint64(normalYear) * 12) + 1;
    const QDate first(normalYear, normalMonth, 1);
    if (!first.isValid())
        return std::nullopt;
    const qint64 seconds = hour * 3600 + minute * 60 + second;
    const qint64 extraDays = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
    const QDate dateOnly = first.addDays(day - 1 + extraDays);
    const QTime timeOnly = QTime(0, 0).addSecs(int(seconds - extraDays * 86400));
    const QDateTime result(dateOnly, timeOnly);
    if (!result.isValid())
        return std::nullopt;
    return result;
}

QString ExifService::formatExifDateTime(const QDateTime &dateTime)
{
    const QDateTime local = dateTime.toLocalTime();
    const QDate date = local.date();
    const QTime time = local.time();
    return QStringLiteral("%1:%2:%3 %4:%5:%6")
        .arg(date.year())
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(time.hour(), 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.second(), 2, 10, QLatin1Char('0'));
}
