// Lists a folder of many entries through FileService (status queries with the
// birth time, creation records, sorting) as the window does, and compares with
// `find -maxdepth 1 -printf '%s %T@ %C@ %f\n'` on the same folder.
// Usage: listing_bench [entries=10000] [rounds=5] [folder]
// Without a folder a temporary one is filled with the given number of files.

#include "host/host_channel.h"
#include "services/operations/directory_scan.h"
#include "services/operations/file_service.h"
#include "services/platform/host_calls.h"
#include "services/platform/native_channel.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>

using namespace tarvik;

namespace {

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double processCpu()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

double childrenCpu()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec
        + usage.ru_stime.tv_usec / 1e6;
}

// CPU seconds of the last measurement, steadier than wall time on a busy machine.
double lastCpu = 0;

double timeFind(const QString &folder)
{
    const double cpuBefore = childrenCpu();
    QElapsedTimer timer;
    timer.start();
    QProcess find;
    find.setStandardOutputFile(QProcess::nullDevice());
    find.start(QStringLiteral("find"), {folder, QStringLiteral("-maxdepth"), QStringLiteral("1"),
                                        QStringLiteral("-printf"), QStringLiteral("%s %T@ %C@ %f\\n")});
    find.waitForFinished(-1);
    lastCpu = childrenCpu() - cpuBefore;
    return timer.nsecsElapsed() / 1e9;
}

// The longest stretch the event loop went without running a 1 ms timer while
// the listing ran: how long the window would have stood still.
struct Listed
{
    double seconds = 0;
    double longestStall = 0;
    qsizetype items = 0;
};

Listed timeListing(const QString &folder)
{
    FileService service;
    const double cpuBefore = processCpu();
    QElapsedTimer timer;
    QElapsedTimer sinceTick;
    double longest = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longest = std::max(longest, sinceTick.nsecsElapsed() / 1e9);
        sinceTick.restart();
    });
    timer.start();
    sinceTick.start();
    ticker.start();
    const FileService::Listing listing = QCoro::waitFor(service.listDirectory(folder));
    const double seconds = timer.nsecsElapsed() / 1e9;
    lastCpu = processCpu() - cpuBefore;
    ticker.stop();
    longest = std::max(longest, sinceTick.nsecsElapsed() / 1e9);
    return {seconds, longest, listing.items.size()};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int entries = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
    const int rounds = argc > 2 ? QByteArray(argv[2]).toInt() : 5;
    QTemporaryDir temp;
    QString folder = argc > 3 ? QString::fromLocal8Bit(argv[3]) : temp.path();
    if (argc <= 3) {
        for (int i = 0; i < entries; ++i) {
            QFile file(folder + QStringLiteral("/IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0')));
            if (!file.open(QIODevice::WriteOnly))
                return 1;
        }
    }

    HostChannel host;
    NativeChannel::instance().install(&host);

    timeFind(folder);
    timeListing(folder); // warm the caches
    QList<double> findTimes;
    QList<double> listTimes;
    QList<double> findCpu;
    QList<double> listCpu;
    double stall = 0;
    qsizetype items = 0;
    for (int r = 0; r < rounds; ++r) {
        findTimes << timeFind(folder);
        findCpu << lastCpu;
        const Listed listed = timeListing(folder);
        listCpu << lastCpu;
        listTimes << listed.seconds;
        stall = std::max(stall, listed.longestStall);
        items = listed.items;
    }
    // Where the time goes: the status queries alone; the host's batched dates, which
    // the listing used to wait for, for scale.
    QElapsedTimer part;
    part.start();
    double cpu = processCpu();
    const DirectoryScan::Names names = DirectoryScan::readNames(folder);
    const double readCpu = processCpu() - cpu;
    cpu = processCpu();
    const DirectoryScan::Result scanned = DirectoryScan::statEntries(names);
    const double statCpu = processCpu() - cpu;
    const double scanSeconds = part.nsecsElapsed() / 1e9;
    part.restart();
    cpu = processCpu();
    auto datesOnly = [&]() -> QCoro::Task<> {
        QStringList paths;
        for (const DirectoryScan::Entry &entry : scanned.entries)
            paths.append(entry.path);
        QCoro::Task<ChannelReply> call = HostCalls::getFileDatesBatch(paths);
        co_await call;
    };
    QCoro::waitFor(datesOnly());
    const double datesSeconds = part.nsecsElapsed() / 1e9;
    const double datesCpu = processCpu() - cpu;
    NativeChannel::instance().install(nullptr);

    const double find = median(findTimes);
    const double list = median(listTimes);
    std::printf("entries listed:          %lld\n", static_cast<long long>(items));
    std::printf("find -maxdepth 1 median: %.3f s\n", find);
    std::printf("listDirectory median:    %.3f s\n", list);
    std::printf("ratio:                   %.2f (goal <= 2.0)\n", list / find);
    std::printf("CPU: find %.3f s, listDirectory %.3f s, ratio %.2f\n", median(findCpu),
                median(listCpu), median(listCpu) / median(findCpu));
    std::printf("  status scan alone:     %.3f s (CPU: read %.3f s, status and sort %.3f s)\n",
                scanSeconds, readCpu, statCpu);
    std::printf("  host batch, for scale:  %.3f s (CPU %.3f s; the listing no longer asks it)\n", datesSeconds, datesCpu);
    std::printf("longest UI stall:        %.1f ms (goal <= 50)\n", stall * 1000);
    return 0;
}
