// Opening a folder of many files on the home screen: how long the UI thread is
// held up at most while the folder lists and the table fills. A 10 ms timer runs
// throughout; the longest gap between its ticks, less 10 ms, is the worst stall.
//
// Usage: home_listing_bench [file count, default 10000] [rounds, default 3]

#include "host/host_channel.h"
#include "screens/home_screen.h"
#include "screens/home_state.h"
#include "services/platform/native_channel.h"

#include <QApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace tarvik;

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 10000;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 3;

    HostChannel channel;
    NativeChannel::instance().install(&channel);

    QTemporaryDir dir;
    for (int i = 0; i < count; ++i) {
        QFile file(dir.filePath(QStringLiteral("IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0'))));
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write("x");
    }

    HomeScreen screen;
    screen.resize(1400, 900);
    screen.show();

    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 worstGap = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        worstGap = std::max(worstGap, now - lastTick);
        lastTick = now;
    });

    std::printf("files: %d\n", count);
    for (int round = 1; round <= rounds; ++round) {
        clock.start();
        lastTick = 0;
        worstGap = 0;
        ticker.start(10);
        const int before = screen.state()->listingCount();
        QElapsedTimer listing;
        listing.start();
        screen.state()->navigateTo(dir.path());
        while (screen.state()->listingCount() == before)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        const qint64 listed = listing.elapsed();
        // Let the table paint the filled list before the stall is read.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ticker.stop();
        std::printf("round %d: listed %d items in %lld ms; longest UI stall %.1f ms\n", round,
                    int(screen.state()->files().size()), listed,
                    std::max<qint64>(0, worstGap - 10'000'000) / 1e6);
    }
    return 0;
}
