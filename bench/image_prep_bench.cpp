// Measures preparing one 24-megapixel JPEG for the AI service: the time until
// the result arrives, and the longest stretch the event loop was kept from
// running meanwhile (what a user would feel as a frozen window).
//
//   image_prep_bench [maxDimension=1024] [rounds=5]

#include "services/ai/image_prep_service.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace tarvik;

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int maxDimension = argc > 1 ? atoi(argv[1]) : 1024;
    const int rounds = argc > 2 ? atoi(argv[2]) : 5;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.jpg"));
    QImage photo(6000, 4000, QImage::Format_RGB32);
    QPainter painter(&photo);
    for (int y = 0; y < 4000; y += 40)
        painter.fillRect(0, y, 6000, 20, QColor::fromHsv(y % 360, 180, 200));
    painter.end();
    photo.save(path, "jpeg", 90);

    qint64 longestGapMs = 0;
    QElapsedTimer sinceTick;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGapMs = qMax(longestGapMs, sinceTick.restart());
    });

    for (int round = 0; round < rounds; ++round) {
        longestGapMs = 0;
        sinceTick.start();
        ticker.start(1);
        QElapsedTimer clock;
        clock.start();
        const auto prepared = QCoro::waitFor(ImagePrepService().prepareForApi(path, maxDimension));
        const qint64 elapsed = clock.elapsed();
        ticker.stop();
        std::printf("round %d: %s in %lld ms, base64 %lld bytes, longest event-loop gap %lld ms\n",
                    round + 1, prepared ? "prepared" : "FAILED", static_cast<long long>(elapsed),
                    prepared ? static_cast<long long>(prepared->base64Data.size()) : 0LL,
                    static_cast<long long>(longestGapMs));
    }
    return 0;
}
