/*
 * Turns a log of NMEA sentences into fixes, using RMC (position, time and date) and GGA (position,
 * time and altitude). read() takes the device line by line and checks each line; NmeaLog parses
 * the accepted sentences, gives GGA the date last known and merges neighbours of the same moment.
 * Fixes may be held back on the way: in m_waiting until a first date is known, and in m_pending
 * until a fix of another time follows. finish() therefore has to run after the last line, or what
 * they hold is lost.
 */
#include "services/operations/nmea_track_reader.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QTime>

#include <algorithm>
#include <vector>

namespace tarvik {

namespace {

// Longer lines are no sentence (NMEA allows 82 characters); they are read in
// pieces and skipped, so that a file without line ends needs no more memory.
constexpr qint64 maxLine = 1024;

// The checksum is the XOR of the characters between '$' and '*', in hex: for "$AB*03", 0x41 ^ 0x42
// is 0x03, so it holds. body receives those characters whatever the result; the caller has made
// sure that the line starts with '$'.
bool checksumHolds(const QByteArray &line, QByteArray &body)
{
    const qsizetype star = line.lastIndexOf('*');
    body = line.mid(1, star < 0 ? -1 : star - 1);
    if (star < 0)
        return true; // some loggers leave it out
    bool ok = false;
    const uint expected = line.mid(star + 1, 2).toUInt(&ok, 16);
    if (!ok)
        return false;
    uint sum = 0;
    for (const char c : std::as_const(body))
        sum ^= uchar(c);
    return sum == expected;
}

// "4807.038" with "N" → 48.1173°.
std::optional<double> coordinate(const QByteArray &value, const QByteArray &hemisphere,
                                 int degreeDigits)
{
    // The degrees take a fixed number of digits, 2 for latitude and 3 for longitude, and the rest
    // is minutes: "01131.000" with "E" is 11 + 31/60, about 11.5167°. An empty or too short field
    // gives nothing.
    if (value.size() <= degreeDigits)
        return std::nullopt;
    bool degOk = false;
    bool minOk = false;
    const double degrees = value.left(degreeDigits).toDouble(&degOk);
    const double minutes = value.mid(degreeDigits).toDouble(&minOk);
    if (!degOk || !minOk || minutes >= 60)
        return std::nullopt;
    const double result = degrees + minutes / 60;
    if (hemisphere == "S" || hemisphere == "W")
        return -result;
    if (hemisphere == "N" || hemisphere == "E")
        return result;
    return std::nullopt;
}

std::optional<QTime> timeOfDay(const QByteArray &value)
{
    if (value.size() < 6)
        return std::nullopt;
    bool ok = false;
    const double seconds = value.mid(4).toDouble(&ok);
    const QTime time(value.left(2).toInt(), value.mid(2, 2).toInt(), 0);
    // The limit of 61 lets a leap second pass: "125960" becomes 13:00:00. Seconds are added
    // afterwards because a QTime built with 60 would be invalid.
    if (!ok || !time.isValid() || seconds < 0 || seconds >= 61)
        return std::nullopt;
    return time.addMSecs(qint64(seconds * 1000 + 0.5));
}

class NmeaLog
{
public:
    explicit NmeaLog(TrackBuilder &builder) : m_builder(builder) {}

    bool sentence(const QByteArray &body)
    {
        const QList<QByteArray> fields = body.split(',');
        // A talker and a type: five capitals ("GPRMC"), or a proprietary "P..." one.
        const QByteArray &id = fields.front();
        if (id.size() < 4 || !std::all_of(id.begin(), id.end(), [](char c) {
                return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
            }))
            return false;
        const QByteArray type = id.size() == 5 ? id.mid(2) : QByteArray();
        if (type == "RMC")
            return rmc(fields);
        if (type == "GGA")
            return gga(fields);
        return true; // another sentence: nothing for us, nothing wrong
    }

    void finish()
    {
        // GGA fixes before any date: positions without a time.
        for (TrackFix fix : m_waiting) {
            // Handed straight to the builder: emitFix() would see equal times and merge them all
            // into one. m_waiting is not cleared, so finish() is to be called once.
            fix.msecs = TrackFix::noTime;
            m_builder.add(fix);
        }
        flush();
    }

private:
    bool rmc(const QList<QByteArray> &fields)
    {
        if (fields.size() < 10)
            return false;
        // Tested before the other fields are parsed, as they may be empty without a fix, and that
        // does not make the sentence unreadable.
        if (fields[2] != "A")
            return true; // the receiver had no fix
        const std::optional<QTime> time = timeOfDay(fields[1]);
        const std::optional<double> lat = coordinate(fields[3], fields[4], 2);
        const std::optional<double> lon = coordinate(fields[5], fields[6], 3);
        const QByteArray &d = fields[9];
        QDate date;
        if (d.size() == 6)
            date = QDate(2000 + d.mid(4, 2).toInt(), d.mid(2, 2).toInt(), d.left(2).toInt());
        if (!time || !lat || !lon || !date.isValid())
            return false;
        m_date = date;
        m_lastTime = *time;
        const qint64 msecs = QDateTime(date, *time, Qt::UTC).toMSecsSinceEpoch();
        for (TrackFix fix : m_waiting) {
            // Sentences of the seconds before the first date: the same day, or
            // the day before when they are later in the day than it.
            const qint64 ms = QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(fix.msecs)),
                                        Qt::UTC).toMSecsSinceEpoch();
            // With a first RMC at 00:00:01 on 2 March, a waiting 23:59:59 would land after it on
            // that day, so it moves back 86400000 ms to 1 March. These go out before the RMC's own
            // fix to keep the order of the log.
            fix.msecs = ms > msecs ? ms - 86400000 : ms;
            emitFix(fix);
        }
        m_waiting.clear();
        TrackFix fix;
        fix.latitude = *lat;
        fix.longitude = *lon;
        fix.msecs = msecs;
        emitFix(fix);
        return true;
    }

    bool gga(const QList<QByteArray> &fields)
    {
        if (fields.size() < 10)
            return false;
        if (fields[6].isEmpty() || fields[6] == "0")
            return true; // no fix
        const std::optional<QTime> time = timeOfDay(fields[1]);
        const std::optional<double> lat = coordinate(fields[2], fields[3], 2);
        const std::optional<double> lon = coordinate(fields[4], fields[5], 3);
        if (!time || !lat || !lon)
            return false;
        TrackFix fix;
        fix.latitude = *lat;
        fix.longitude = *lon;
        bool ok = false;
        const double altitude = fields[9].toDouble(&ok);
        if (ok)
            fix.altitude = altitude;
        if (!m_date.isValid()) {
            // Until then msecs holds the time since midnight, not since 1970; rmc() or finish()
            // replaces it.
            fix.msecs = time->msecsSinceStartOfDay(); // dated by the first RMC
            m_waiting.push_back(fix);
            return true;
        }
        // Past midnight without an RMC yet: the next day.
        if (*time < m_lastTime && m_lastTime.msecsTo(*time) < -12 * 3600 * 1000)
            m_date = m_date.addDays(1);
        // Kept for the midnight test above: after 23:59:59, a GGA at 00:00:00 lies 86399000 ms
        // back, more than 12 hours, and so moves the date on, while one a few seconds out of order
        // does not.
        m_lastTime = *time;
        fix.msecs = QDateTime(m_date, *time, Qt::UTC).toMSecsSinceEpoch();
        emitFix(fix);
        return true;
    }

    // RMC and GGA of one second are one fix: the second adds its altitude.
    void emitFix(const TrackFix &fix)
    {
        if (m_pending && m_pending->msecs == fix.msecs) {
            if (!m_pending->hasAltitude())
                m_pending->altitude = fix.altitude;
            return;
        }
        flush();
        m_pending = fix;
    }

    void flush()
    {
        if (m_pending)
            m_builder.add(*m_pending);
        m_pending.reset();
    }

    TrackBuilder &m_builder;
    QDate m_date;
    QTime m_lastTime;
    std::vector<TrackFix> m_waiting;
    std::optional<TrackFix> m_pending;
};

} // namespace

std::optional<QString> NmeaTrackReader::read(QIODevice &device, TrackBuilder &builder)
{
    NmeaLog log(builder);
    qsizetype sentences = 0;
    qsizetype lineNumber = 0;
    while (!device.atEnd()) {
        QByteArray line = device.readLine(maxLine);
        ++lineNumber;
        // The line reached the size limit, so the rest up to its end is thrown away; otherwise it
        // would be read as lines of its own. The whole line counts as one unreadable.
        if (line.size() >= maxLine - 1 && !line.endsWith('\n')) {
            while (!device.atEnd() && !line.endsWith('\n'))
                line = device.readLine(maxLine);
            builder.addUnreadable();
            continue;
        }
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        QByteArray body;
        // The order matters: checksumHolds() fills the body that sentence() reads.
        if (!line.startsWith('$') || !checksumHolds(line, body) || !log.sentence(body)) {
            builder.addUnreadable();
            continue;
        }
        // Sentences of other types count too, so a log without RMC or GGA is no error.
        ++sentences;
    }
    log.finish();
    if (sentences == 0)
        return QStringLiteral("no NMEA sentences in %1 line%2")
            .arg(lineNumber)
            .arg(lineNumber == 1 ? "" : "s");
    return std::nullopt;
}

} // namespace tarvik
