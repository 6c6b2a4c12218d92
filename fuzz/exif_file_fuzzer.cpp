// Whole files through the EXIF reads and the date and GPS writes: our segment
// walk and tag interpretation with exiv2's decoder behind them. A write either
// leaves every byte as it was or gives a file whose date and position read back.
#include "services/metadata/exif_service.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

using namespace tarvik;

// The fuzzer's changes stay out of the undo history (and its files).
constexpr JournalStepHandle step = JournalStepHandle::unrecorded();

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (!writeAll(path, bytes))
        return 0;

    (void)ExifService::readDateTimeOriginalNow(path);
    (void)ExifService::readGpsLocationNow(path);

    const QDateTime date(QDate(2019, 7, 4), QTime(14, 0));
    if (ExifService::writeDatesNow(step, path, date).success()) {
        if (ExifService::readDateTimeOriginalNow(path) != date)
            std::abort();
    } else if (readAll(path) != bytes) {
        std::abort();
    }

    const QByteArray beforeGps = readAll(path);
    const GpsLocation place(-33.856806, 151.215306, 12.5);
    if (ExifService::writeGpsLocationNow(step, path, place).success()) {
        const std::optional<GpsLocation> back = ExifService::readGpsLocationNow(path);
        if (!back || !(*back == place))
            std::abort();
    } else if (readAll(path) != beforeGps) {
        std::abort();
    }
    return 0;
}
