// Reads a phone's location-history export of a given size (made here, in the
// shape the phones export: a "locations" array of records with E7 coordinates,
// a timestamp, accuracy, altitude and nested activity guesses) and reports the
// time, the fixes and the peak resident memory before and after, which shows
// that the file is streamed rather than loaded whole.
// Usage: location_history_bench [megabytes=200] [folder=temporary]

#include "services/operations/track_file_reader.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

#include <sys/resource.h>

using namespace tarvik;

namespace {

long peakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// About `megabytes` of records, one every 30 s from 2019-01-01, written in pieces.
qint64 writeHistory(const QString &path, qint64 megabytes, qint64 &records)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    file.write("{\n  \"locations\": [");
    const qint64 target = megabytes * 1024 * 1024;
    qint64 ms = QDateTime(QDate(2019, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    QByteArray chunk;
    records = 0;
    while (file.size() + chunk.size() < target) {
        const qint64 lat = 480000000 + (records * 37) % 2000000;
        const qint64 lon = 110000000 + (records * 53) % 3000000;
        const QString time =
            QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
        chunk += QStringLiteral(
                     "%1{\n    \"latitudeE7\": %2,\n    \"longitudeE7\": %3,\n"
                     "    \"accuracy\": 12,\n    \"altitude\": %4,\n    \"verticalAccuracy\": 3,\n"
                     "    \"activity\": [{\n      \"activity\": [{\n        \"type\": \"STILL\",\n"
                     "        \"confidence\": 80\n      }],\n      \"timestamp\": \"%5\"\n    }],\n"
                     "    \"source\": \"WIFI\",\n    \"deviceTag\": 1234567,\n"
                     "    \"timestamp\": \"%5\"\n  }")
                     .arg(records == 0 ? "\n  " : ", ")
                     .arg(lat)
                     .arg(lon)
                     .arg(400 + records % 300)
                     .arg(time)
                     .toUtf8();
        ++records;
        ms += 30000;
        if (chunk.size() > (1 << 20)) {
            file.write(chunk);
            chunk.clear();
        }
    }
    file.write(chunk);
    file.write("]\n}\n");
    return file.size();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const qint64 megabytes = args.value(1, QStringLiteral("200")).toLongLong();
    QTemporaryDir temporary;
    const QString folder = args.size() > 2 ? args.at(2) : temporary.path();
    const QString path = folder + QStringLiteral("/Records.json");

    qint64 records = 0;
    const qint64 size = writeHistory(path, megabytes, records);
    if (size < 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    const long before = peakRssKb();
    QElapsedTimer timer;
    timer.start();
    const TrackReadResult result = TrackFileReader::readNow(path);
    const qint64 elapsed = timer.elapsed();
    const long after = peakRssKb();
    if (!result.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(result.error));
        return 1;
    }
    const qint64 fixes = qint64(result.track->timedFixes().size());
    std::printf("file: %.1f MB, %lld records\n", double(size) / (1024 * 1024), records);
    std::printf("read: %lld fixes in %.2f s (%.1f MB/s)\n", fixes, elapsed / 1000.0,
                double(size) / (1024 * 1024) / (elapsed / 1000.0));
    std::printf("peak RSS: %.1f MB before reading, %.1f MB after (fixes take %.1f MB)\n",
                before / 1024.0, after / 1024.0,
                double(fixes) * sizeof(TrackFix) / (1024 * 1024));
    QFile::remove(path);
    return 0;
}
