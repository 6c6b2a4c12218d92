// Makes the photos that bench/cli_bench.sh times tarvik-cli on: JPEGs with
// enough texture to be photo-sized, without any metadata (the script adds it).
//
// Usage: cli_photos_bench FOLDER COUNT [WIDTH HEIGHT]

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QImage>
#include <QRandomGenerator>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3 && args.size() != 5) {
        std::fprintf(stderr, "usage: cli_photos_bench FOLDER COUNT [WIDTH HEIGHT]\n");
        return 2;
    }
    const QString folder = args[1];
    const int count = args[2].toInt();
    const int width = args.size() == 5 ? args[3].toInt() : 1600;
    const int height = args.size() == 5 ? args[4].toInt() : 1200;
    if (count <= 0 || width <= 0 || height <= 0 || !QDir().mkpath(folder)) {
        std::fprintf(stderr, "cli_photos_bench: bad folder, count or size\n");
        return 2;
    }

    // One textured picture, saved under every name: the encoder is the slow part.
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int noise = int(random.bounded(48));
            line[x] = qRgb((x * 255 / width + noise) & 0xff, (y * 255 / height + noise) & 0xff,
                           (x + y + noise) & 0xff);
        }
    }
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "JPEG", 90))
            return 1;
    }
    for (int i = 1; i <= count; ++i) {
        QFile file(QStringLiteral("%1/IMG_%2.jpg").arg(folder).arg(i, 4, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return 1;
    }
    return 0;
}
