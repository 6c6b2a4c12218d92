// Row thumbnails of 12-megapixel photos through ThumbnailLoader (2 decoding threads)
// and the shared thumbnail store, in one run:
//   1. first thumbnails of JPEGs without an EXIF thumbnail (a full decode each),
//   2. first thumbnails of JPEGs with a 160 x 120 EXIF thumbnail, as cameras write,
//   3. reopening the folder of 2 with its thumbnails stored: the rate, and the time
//      until the rows of one screen are all ready,
//   4. first thumbnails of HEIC photos (phone-sized, with and without their own
//      thumbnail), when heif-enc is installed.
// Usage: thumbnail_bench [files=200] [edge=28] [grain=20] [visible=30]
// (grain is the picture's fine detail: 20 gives JPEGs of about 4 MB, 8 about 1.5 MB)
// Prints files per second, processor time per file (what the figure would be on
// idle cores) and the machine's load, which the figures depend on.

#include "models/file_item.h"
#include "services/images/thumbnail_cache.h"
#include "services/images/thumbnail_loader.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

#include <sys/resource.h>

using namespace tarvik;

namespace {

double cpuMilliseconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3
        + usage.ru_stime.tv_sec * 1e3 + usage.ru_stime.tv_usec / 1e3;
}

QByteArray load()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readLine().trimmed() : QByteArray("?");
}

// A photo-like picture: smooth gradients with fine detail, so the JPEG is about as
// costly to decode as a camera's.
QImage makePicture(int seed, int grain, QSize size = {4000, 3000})
{
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int noise = int(random.bounded(grain));
            line[x] = qRgb((x / 16 + noise + seed * 40) & 0xff, (y / 12 + noise) & 0xff,
                           ((x + y) / 24 + noise) & 0xff);
        }
    }
    return image;
}

bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(600000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

// `count` files named photoN.<suffix> in `dir`, copies of the sources in turn.
QList<FileItem> copies(const QDir &dir, const QStringList &sources, int count, const char *suffix)
{
    QList<FileItem> items;
    for (int i = 0; i < count; ++i) {
        const QString path = dir.filePath(QStringLiteral("photo%1.%2").arg(i).arg(suffix));
        QFile::copy(sources[i % sources.size()], path);
        const QFileInfo info(path);
        items.append(FileItem(path, info.fileName(), info.size(), info.lastModified(),
                              info.lastModified(), false));
    }
    return items;
}

struct Pass
{
    double perSecond = 0;
    double cpuPerFile = 0;
    double milliseconds = 0;
    int made = 0;
};

// Asks a fresh loader for every item, as the file list does when it paints them,
// and waits until each has answered.
Pass load(QGuiApplication &app, const QList<FileItem> &items, int edge, const ThumbnailCache &store,
          int stallLimitMs = 0)
{
    ThumbnailLoader loader(store);
    if (stallLimitMs > 0)
        loader.setStallLimit(stallLimitMs);
    int ready = 0;
    QObject::connect(&loader, &ThumbnailLoader::thumbnailReady, &app, [&] {
        if (++ready == items.size())
            app.quit();
    });
    QElapsedTimer timer;
    timer.start();
    const double cpuBefore = cpuMilliseconds();
    for (const FileItem &item : items)
        loader.thumbnail(item, edge);
    app.exec();
    Pass pass;
    pass.milliseconds = timer.nsecsElapsed() / 1e6;
    pass.perSecond = items.size() * 1000.0 / pass.milliseconds;
    pass.cpuPerFile = (cpuMilliseconds() - cpuBefore) / items.size();
    for (const FileItem &item : items)
        pass.made += loader.thumbnail(item, edge).isNull() ? 0 : 1;
    return pass;
}

void print(const char *what, const Pass &pass, int count)
{
    std::printf("%-44s %7.1f files/s  %5.2f ms processor/file  (%d of %d made)\n", what,
                pass.perSecond, pass.cpuPerFile, pass.made, count);
}

const char *verdict(bool met)
{
    return met ? "met" : "NOT met";
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen"
                                                                     : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 200;
    const int edge = argc > 2 ? std::max(8, atoi(argv[2])) : 28;
    const int grain = argc > 3 ? std::max(1, atoi(argv[3])) : 20;
    const int visible = std::min(count, argc > 4 ? std::max(1, atoi(argv[4])) : 30);
    std::printf("load at start: %s (2 cores, shared)\n", load().constData());

    QTemporaryDir dir;
    QDir root(dir.path());
    for (const char *sub : {"sources", "plain", "camera", "heic"})
        root.mkdir(QLatin1String(sub));
    // A few distinct pictures, copied under many names: encoding is the slow part.
    QStringList plain, camera;
    const int distinct = std::min(count, 8);
    for (int i = 0; i < distinct; ++i) {
        const QImage picture = makePicture(i, grain);
        const QString path = root.filePath(QStringLiteral("sources/plain%1.jpg").arg(i));
        picture.save(path, "JPEG", 90);
        plain.append(path);
        // A camera's EXIF thumbnail: 160 x 120, written by exiftool.
        const QString thumb = root.filePath(QStringLiteral("sources/thumb%1.jpg").arg(i));
        picture.scaled(160, 120, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .save(thumb, "JPEG", 85);
        const QString withThumb = root.filePath(QStringLiteral("sources/camera%1.jpg").arg(i));
        QFile::copy(path, withThumb);
        if (!run(QStringLiteral("exiftool"), {QStringLiteral("-q"),
                                              QStringLiteral("-overwrite_original"),
                                              QStringLiteral("-ThumbnailImage<=") + thumb,
                                              withThumb})) {
            std::fprintf(stderr, "exiftool could not add a thumbnail\n");
            return 2;
        }
        camera.append(withThumb);
    }
    const QList<FileItem> plainItems = copies(QDir(root.filePath("plain")), plain, count, "jpg");
    const QList<FileItem> cameraItems =
        copies(QDir(root.filePath("camera")), camera, count, "jpg");
    std::printf("%d JPEGs of 4000 x 3000 per set (%.1f MB each), rows of %d points\n\n", count,
                QFileInfo(plain[0]).size() / 1e6, edge);

    // One thread, no store: the decoding alone.
    QElapsedTimer timer;
    timer.start();
    const int single = std::min(count, 20);
    for (int i = 0; i < single; ++i)
        ThumbnailLoader::decodeThumbnail(plainItems[i].path(), edge);
    const double singlePlain = single * 1000.0 / timer.elapsed();
    timer.restart();
    for (int i = 0; i < single; ++i)
        ThumbnailLoader::decodeThumbnail(cameraItems[i].path(), edge);
    std::printf("%-44s %7.1f files/s\n", "1 thread, full decode", singlePlain);
    std::printf("%-44s %7.1f files/s\n", "1 thread, EXIF thumbnail",
                single * 1000.0 / std::max<qint64>(1, timer.elapsed()));

    const ThumbnailCache plainStore(root.filePath(QStringLiteral("store-plain")));
    const ThumbnailCache cameraStore(root.filePath(QStringLiteral("store-camera")));
    const Pass first = load(app, plainItems, edge, plainStore);
    print("first thumbnails, no EXIF thumbnail", first, count);
    const Pass firstCamera = load(app, cameraItems, edge, cameraStore);
    print("first thumbnails, EXIF thumbnail", firstCamera, count);
    // Reopening: a fresh loader (as after a restart) over the filled store; first the
    // rows of one screen, as the list paints them, then the whole folder.
    const Pass screen = load(app, cameraItems.mid(0, visible), edge, cameraStore);
    const Pass reopen = load(app, cameraItems, edge, cameraStore);
    print("reopening, thumbnails stored", reopen, count);
    std::printf("%-44s %7.1f ms\n",
                qPrintable(QStringLiteral("reopening, %1 visible rows all painted").arg(visible)),
                screen.milliseconds);

    // HEIC: phone-sized (4032 x 3024), with a 320-pixel thumbnail as phones store
    // it, and without.
    const QString heifEnc = QStandardPaths::findExecutable(QStringLiteral("heif-enc"));
    if (!heifEnc.isEmpty()) {
        const QString png = root.filePath(QStringLiteral("sources/phone.png"));
        makePicture(1, grain, {4032, 3024}).save(png, "PNG", 100);
        const QString withThumb = root.filePath(QStringLiteral("sources/thumb.heic"));
        const QString without = root.filePath(QStringLiteral("sources/plain.heic"));
        if (run(heifEnc, {QStringLiteral("-q"), QStringLiteral("80"), QStringLiteral("-t"),
                          QStringLiteral("320"), png, QStringLiteral("-o"), withThumb})
            && run(heifEnc, {QStringLiteral("-q"), QStringLiteral("80"), png,
                             QStringLiteral("-o"), without})) {
            // A full HEVC decode takes over a second: the stall limit must not cut it.
            const int heics = std::min(count, 20);
            const int plainHeics = std::min(count, 6);
            QDir heicDir(root.filePath(QStringLiteral("heic")));
            heicDir.mkdir(QStringLiteral("a"));
            heicDir.mkdir(QStringLiteral("b"));
            const Pass heicThumb =
                load(app, copies(QDir(heicDir.filePath("a")), {withThumb}, heics, "heic"), edge,
                     ThumbnailCache(root.filePath(QStringLiteral("store-heic-a"))), 120000);
            print("first thumbnails, HEIC with its thumbnail", heicThumb, heics);
            const Pass heicPlain =
                load(app, copies(QDir(heicDir.filePath("b")), {without}, plainHeics, "heic"),
                     edge, ThumbnailCache(root.filePath(QStringLiteral("store-heic-b"))), 120000);
            print("first thumbnails, HEIC without thumbnail", heicPlain, plainHeics);
        }
    }

    std::printf("\nload at end: %s\n", load().constData());
    std::printf("goal: first thumbnails (EXIF thumbnail) >= 200/s: %s; "
                "on idle cores %.0f/s\n",
                verdict(firstCamera.perSecond >= 200),
                ThumbnailLoader::workerCount * 1000.0 / firstCamera.cpuPerFile);
    std::printf("goal: first thumbnails (full decode)    >= 200/s: %s; "
                "on idle cores %.0f/s\n",
                verdict(first.perSecond >= 200),
                ThumbnailLoader::workerCount * 1000.0 / first.cpuPerFile);
    std::printf("goal: reopening >= 1000/s: %s; on idle cores %.0f/s\n",
                verdict(reopen.perSecond >= 1000),
                ThumbnailLoader::workerCount * 1000.0 / reopen.cpuPerFile);
    std::printf("goal: visible rows within 300 ms: %s\n", verdict(screen.milliseconds <= 300));
    const bool allMade = first.made == count && firstCamera.made == count && reopen.made == count;
    return allMade ? 0 : 1;
}
