// Applies one date to many large photos through DateService (rename, EXIF dates,
// created and modified times) and compares with `exiftool -AllDates=...` writing
// only the EXIF dates of an identical set. Usage: date_bench [photos=300] [megapixels=12]

#include "host/host_channel.h"
#include "models/date_bucket.h"
#include "services/operations/date_service.h"
#include "services/platform/native_channel.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

using namespace tarvik;

namespace {

// A photo-sized JPEG with enough detail to compress like a real picture.
bool makePhoto(const QString &path, int megapixels)
{
    // At 4:3 the height is three quarters of the width, so width squared is the pixel count times
    // 4/3. For 12 megapixels that is the root of 16,000,000: 4000 wide and 3000 high.
    const int width = int(std::sqrt(megapixels * 1e6 * 4 / 3));
    const int height = width * 3 / 4;
    QImage image(width, height, QImage::Format_RGB32);
    // A fixed seed gives the same noise, and so the same picture, on every run with the same size.
    QRandomGenerator random(42);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qRgb((x / 7 + random.bounded(40)) & 0xff, (y / 5 + random.bounded(40)) & 0xff,
                           ((x + y) / 9) & 0xff);
    }
    return image.save(path, "JPEG", 90);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int photos = argc > 1 ? QByteArray(argv[1]).toInt() : 300;
    const int megapixels = argc > 2 ? QByteArray(argv[2]).toInt() : 12;

    QTemporaryDir temp;
    const QString original = temp.filePath(QStringLiteral("original.jpg"));
    if (!makePhoto(original, megapixels))
        return 1;
    QDir(temp.path()).mkdir(QStringLiteral("ours"));
    QDir(temp.path()).mkdir(QStringLiteral("exiftool"));
    QList<FileItem> files;
    // Both folders get copies of the one original under the same names, so the two tools start
    // from identical input.
    for (int i = 0; i < photos; ++i) {
        const QString name = QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
        const QString ours = temp.filePath(QStringLiteral("ours/") + name);
        if (!QFile::copy(original, ours)
            || !QFile::copy(original, temp.filePath(QStringLiteral("exiftool/") + name)))
            return 1;
        const QFileInfo info(ours);
        files << FileItem(ours, name, info.size(), info.lastModified(), info.lastModified(), false);
    }
    std::printf("%d photos of %.1f MB\n", photos, QFileInfo(original).size() / 1e6);

    // Flushes the fresh copies to disk first, so that their write-back does not slow the timed run
    // below.
    QProcess::execute(QStringLiteral("sync"), {});
    QElapsedTimer timer;
    timer.start();
    // The whole folder goes to a single exiftool process, so its start-up is counted once and not
    // per photo. Without -overwrite_original it would also leave a backup beside each photo.
    QStringList args{QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                     QStringLiteral("-AllDates=2019:07:04 14:00:00"),
                     temp.filePath(QStringLiteral("exiftool"))};
    QProcess::execute(QStringLiteral("exiftool"), args);
    const double exiftool = timer.nsecsElapsed() / 1e9;

    HostChannel host;
    // The host must be installed before the service runs. It lives on this stack frame, so it is
    // taken out again below, before it is destroyed.
    NativeChannel::instance().install(&host);
    // Writes out what exiftool left pending, which would otherwise be charged to the second
    // measurement.
    QProcess::execute(QStringLiteral("sync"), {});
    DateService service;
    timer.restart();
    // applyBatch is a coroutine; waitFor runs an event loop here until it has finished, so the
    // time covers the whole batch.
    const QList<DateSyncResult> results =
        QCoro::waitFor(service.applyBatch(JournalStepHandle::ownStep(), files, DateBucket(2019, 7, 4)));
    const double ours = timer.nsecsElapsed() / 1e9;
    NativeChannel::instance().install(nullptr);

    int failed = 0;
    for (const DateSyncResult &result : results)
        failed += result.success() ? 0 : 1;
    std::printf("exiftool -AllDates:        %.2f s\n", exiftool);
    std::printf("DateService.applyBatch:    %.2f s (%d failed)\n", ours, failed);
    // Below 1 means DateService was faster: 2 s against 4 s prints 0.50.
    std::printf("ratio:                     %.2f (goal <= 0.67)\n", ours / exiftool);
    // 2 tells failed date changes apart from 1, which means the photos could not be made.
    return failed == 0 ? 0 : 2;
}
