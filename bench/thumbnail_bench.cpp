// Thumbnails of 12-megapixel JPEGs through ThumbnailLoader (2 decoding threads).
// Usage: thumbnail_bench [files=100] [edge=28] [grain=20]
// (grain is the picture's fine detail: 20 gives JPEGs of about 4 MB, 8 about 1.5 MB)
// Prints files per second for the loader and for one thread decoding alone, and the
// processor time per file (what the figure would be on idle cores).

#include "models/file_item.h"
#include "services/thumbnail_loader.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

#include <sys/resource.h>

namespace {

// Processor time this process used so far, in milliseconds: unlike the wall clock it
// does not depend on what else the machine is doing.
double cpuMilliseconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3
        + usage.ru_stime.tv_sec * 1e3 + usage.ru_stime.tv_usec / 1e3;
}

// A photo-like picture: smooth gradients with fine detail, so the JPEG is about as
// costly to decode as a camera's.
QImage makePicture(int seed, int grain)
{
    QImage image(4000, 3000, QImage::Format_RGB32);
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

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen"
                                                                     : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 100;
    const int edge = argc > 2 ? std::max(8, atoi(argv[2])) : 28;
    const int grain = argc > 3 ? std::max(1, atoi(argv[3])) : 20;

    QTemporaryDir dir;
    // A few distinct pictures, copied under many names: encoding is the slow part.
    const int distinct = std::min(count, 8);
    for (int i = 0; i < distinct; ++i)
        makePicture(i, grain).save(dir.filePath(QStringLiteral("source%1.jpg").arg(i)), "JPEG", 90);
    QList<FileItem> items;
    for (int i = 0; i < count; ++i) {
        const QString path = dir.filePath(QStringLiteral("photo%1.jpg").arg(i));
        QFile::copy(dir.filePath(QStringLiteral("source%1.jpg").arg(i % distinct)), path);
        const QFileInfo info(path);
        items.append(FileItem(path, info.fileName(), info.size(), info.lastModified(),
                              info.lastModified(), false));
    }
    std::printf("%d JPEGs of 4000 x 3000 (%.1f MB each), thumbnails of %d points\n", count,
                QFileInfo(items[0].path()).size() / 1e6, edge);

    // One thread, the decoding alone.
    QElapsedTimer timer;
    timer.start();
    const int single = std::min(count, 20);
    for (int i = 0; i < single; ++i)
        ThumbnailLoader::decodeThumbnail(items[i].path(), edge);
    std::printf("1 thread:             %6.1f files/s\n", single * 1000.0 / timer.elapsed());

    // The loader as the file list uses it.
    ThumbnailLoader loader;
    int ready = 0;
    QObject::connect(&loader, &ThumbnailLoader::thumbnailReady, &app, [&] {
        if (++ready == count)
            app.quit();
    });
    timer.restart();
    const double cpuBefore = cpuMilliseconds();
    for (const FileItem &item : items)
        loader.thumbnail(item, edge);
    app.exec();
    const double seconds = timer.elapsed() / 1000.0;
    const double cpuPerFile = (cpuMilliseconds() - cpuBefore) / count;
    int decoded = 0;
    for (const FileItem &item : items)
        decoded += loader.thumbnail(item, edge).isNull() ? 0 : 1;
    std::printf("ThumbnailLoader (%d): %6.1f files/s (%d of %d decoded)\n",
                ThumbnailLoader::workerCount, count / seconds, decoded, count);
    std::printf("processor time per file: %.1f ms, so %d idle cores would give %.1f files/s\n",
                cpuPerFile, ThumbnailLoader::workerCount,
                ThumbnailLoader::workerCount * 1000.0 / cpuPerFile);
    return decoded == count ? 0 : 1;
}
