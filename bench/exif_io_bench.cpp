// Drives ExifService for the EXIF benchmarks (see exif_bench.sh):
//   exif_io_bench corpus DIR COUNT     12 MP JPEGs with camera EXIF
//   exif_io_bench big FILE MEGABYTES   one JPEG of about that size
//   exif_io_bench read DIR             date and GPS reads through the service
//   exif_io_bench read-now DIR         the same reads, blocking, without the pool
//   exif_io_bench write DIR            date writes through the service
//   exif_io_bench write-one FILE       one date write (for peak memory)
//   exif_io_bench baseline FILE        the same start-up and a read, no write

#include "services/metadata/exif_service.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>

#include <cmath>
#include <algorithm>
#include <cstdio>

using namespace tarvik;

// Each change made here is a step of its own.
constexpr JournalStepHandle ownStep = JournalStepHandle::ownStep();

namespace {

// Smooth gradients with some noise: compresses like a photo, not like a test card.
QImage photoLike(int width, int height, double noise)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(42);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int n = int(random.bounded(256) * noise);
            line[x] = qRgb((x * 255 / width + n) & 0xFF, (y * 255 / height + n) & 0xFF,
                           ((x + y) / 16 + n) & 0xFF);
        }
    }
    return image;
}

bool addCameraExif(const QString &path)
{
    return QProcess::execute(QStringLiteral("exiftool"),
                             {"-q", "-overwrite_original", "-Make=Canon", "-Model=Canon EOS 5D",
                              "-ExposureTime=1/250", "-FNumber=5.6", "-ISO=200",
                              "-Orientation#=6", "-AllDates=2018:05:01 10:00:00",
                              "-GPSLatitude#=48.8584", "-GPSLatitudeRef=N",
                              "-GPSLongitude#=2.2945", "-GPSLongitudeRef=E",
                              "-GPSAltitude#=35", "-GPSAltitudeRef#=0", path})
        == 0;
}

QStringList jpegsIn(const QString &dir)
{
    QStringList paths;
    for (const QString &name : QDir(dir).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name))
        paths << dir + QLatin1Char('/') + name;
    return paths;
}

int corpus(const QString &dir, int count)
{
    QDir().mkpath(dir);
    const QString first = dir + QStringLiteral("/photo-0000.jpg");
    if (!photoLike(4000, 3000, 0.25).save(first, "JPEG", 90) || !addCameraExif(first))
        return 1;
    for (int i = 1; i < count; ++i) {
        if (!QFile::copy(first, dir + QStringLiteral("/photo-%1.jpg").arg(i, 4, 10, QLatin1Char('0'))))
            return 1;
    }
    std::printf("corpus: %d files of %lld bytes\n", count, QFile(first).size());
    return 0;
}

int big(const QString &path, int megabytes)
{
    // Noise at quality 100 costs about 1.95 bytes a pixel.
    const double pixels = megabytes * 1e6 / 1.95;
    const int width = int(std::sqrt(pixels * 4 / 3));
    if (!photoLike(width, width * 3 / 4, 1.0).save(path, "JPEG", 100) || !addCameraExif(path))
        return 1;
    std::printf("big: %lld bytes\n", QFile(path).size());
    return 0;
}

QCoro::Task<int> readAll(QStringList paths)
{
    ExifService service;
    int found = 0;
    for (const QString &path : paths) {
        const auto date = co_await service.readDateTimeOriginal(path);
        const auto gps = co_await service.readGpsLocation(path);
        found += date && gps;
    }
    co_return found;
}

QCoro::Task<> writeAll(QStringList paths, QDateTime when)
{
    ExifService service;
    for (const QString &path : paths)
        co_await service.writeDates(ownStep, path, when);
}

// The machine is shared, so each figure is the best of five warm rounds.
int read(const QString &dir)
{
    const QStringList paths = jpegsIn(dir);
    QCoro::waitFor(readAll(paths)); // warm the page cache and the libraries
    double best = 1e9;
    int found = 0;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer clock;
        clock.start();
        found = QCoro::waitFor(readAll(paths));
        best = std::min(best, clock.nsecsElapsed() / 1e9);
    }
    std::printf("read: %lld files (%d with date and GPS), best of 5: %.3f s = %.0f files/s\n",
                qint64(paths.size()), found, best, paths.size() / best);
    return found == paths.size() ? 0 : 1;
}

// The same reads without the worker pool: what exiv2 and the disk cost alone.
int readNow(const QString &dir)
{
    const QStringList paths = jpegsIn(dir);
    int found = 0;
    double best = 1e9;
    for (int round = 0; round < 6; ++round) {
        found = 0;
        QElapsedTimer clock;
        clock.start();
        for (const QString &path : paths)
            found += ExifService::readDateTimeOriginalNow(path) && ExifService::readGpsLocationNow(path);
        if (round > 0)
            best = std::min(best, clock.nsecsElapsed() / 1e9);
    }
    std::printf("read (blocking, no pool): %lld files, best of 5: %.3f s = %.0f files/s\n",
                qint64(paths.size()), best, paths.size() / best);
    return found == paths.size() ? 0 : 1;
}

int write(const QString &dir)
{
    const QStringList paths = jpegsIn(dir);
    const QDateTime when(QDate(2019, 7, 4), QTime(14, 0));
    QElapsedTimer clock;
    clock.start();
    QCoro::waitFor(writeAll(paths, when));
    const double seconds = clock.nsecsElapsed() / 1e9;
    int written = 0;
    for (const QString &path : paths)
        written += ExifService::readDateTimeOriginalNow(path) == when;
    std::printf("write: %lld files (%d verified) in %.3f s = %.0f files/s\n",
                qint64(paths.size()), written, seconds, paths.size() / seconds);
    return written == paths.size() ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString command = args.value(0);
    const QString target = args.value(1);
    if (command == QLatin1String("corpus"))
        return corpus(target, args.value(2, QStringLiteral("300")).toInt());
    if (command == QLatin1String("big"))
        return big(target, args.value(2, QStringLiteral("48")).toInt());
    if (command == QLatin1String("read"))
        return read(target);
    if (command == QLatin1String("read-now"))
        return readNow(target);
    if (command == QLatin1String("write"))
        return write(target);
    if (command == QLatin1String("write-one"))
        return ExifService::writeDatesNow(ownStep, target, QDateTime(QDate(2019, 7, 4), QTime(14, 0))).success()
                   ? 0
                   : 1;
    if (command == QLatin1String("baseline"))
        return ExifService::readDateTimeOriginalNow(target) ? 0 : 1;
    std::fprintf(stderr, "usage: exif_io_bench corpus|big|read|write|write-one|baseline PATH [N]\n");
    return 2;
}
