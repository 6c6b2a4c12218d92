#include "cli/cli_output.h"

#include "models/local_calendar.h"
#include "models/local_clock.h"

#include <QTimeZone>

#include <cstdio>

namespace tarvik {

void CliOutput::line(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fputc('\n', stdout);
}

void CliOutput::json(const nlohmann::ordered_json &object)
{
    // Replacement characters instead of an exception for a name that is not
    // valid UTF-8 (QString already made it valid, this is belt and braces).
    const std::string text = object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
}

void CliOutput::error(const QString &text)
{
    std::fflush(stdout);
    const QByteArray bytes = QStringLiteral("tarvik-cli: %1\n").arg(text).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

void CliOutput::flush()
{
    std::fflush(stdout);
}

void CliOutput::write(std::string_view bytes)
{
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

namespace {

// The date-time in local time. Dates from a listing are already in the system's
// zone; converting them through Qt's local time would ask the C library, which
// looks at the zone file again for every date printed.
QDateTime local(const QDateTime &dateTime)
{
    static const QTimeZone zone = QTimeZone::systemTimeZone();
    if (dateTime.timeSpec() == Qt::LocalTime
        || (dateTime.timeSpec() == Qt::TimeZone && dateTime.timeZone() == zone))
        return dateTime;
    return zone.isValid() ? dateTime.toTimeZone(zone) : dateTime.toLocalTime();
}

// "yyyy-MM-dd HH:mm:ss", with ".zzz" when asked and `separator` between date and
// time, written into `text` (24 characters at most); nothing outside the years
// 1 to 9999. A listing prints two of these per entry, and Qt's pattern formatter
// costs more than everything else about an entry together, so the common years
// are written directly; the rest go through Qt.
qsizetype writeDirectly(char *text, const LocalClock::WallTime &wall, char separator,
                        bool withMilliseconds)
{
    if (wall.year < 1 || wall.year > 9999)
        return 0;
    char *out = text;
    const auto put = [&out](int value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            out[i] = char('0' + value % 10);
        out += digits;
    };
    put(wall.year, 4);
    *out++ = '-';
    put(wall.month, 2);
    *out++ = '-';
    put(wall.day, 2);
    *out++ = separator;
    put(wall.hour, 2);
    *out++ = ':';
    put(wall.minute, 2);
    *out++ = ':';
    put(wall.second, 2);
    if (withMilliseconds) {
        *out++ = '.';
        put(wall.millisecond, 3);
    }
    return out - text;
}

QString formatted(const QDateTime &dateTime, char separator, bool withMilliseconds)
{
    const QTime time = dateTime.time();
    LocalClock::WallTime wall{0, 0, 0, time.hour(), time.minute(), time.second(), time.msec()};
    dateTime.date().getDate(&wall.year, &wall.month, &wall.day);
    char text[24];
    const qsizetype length =
        time.isValid() ? writeDirectly(text, wall, separator, withMilliseconds) : 0;
    if (length > 0)
        return QString::fromLatin1(text, length);
    QString pattern = QStringLiteral("yyyy-MM-dd") + QLatin1Char(separator)
                      + QStringLiteral("HH:mm:ss");
    if (withMilliseconds)
        pattern += QStringLiteral(".zzz");
    return dateTime.toString(pattern);
}

} // namespace

QString CliOutput::localText(const QDateTime &dateTime)
{
    return formatted(local(dateTime), ' ', false);
}

QString CliOutput::isoLocal(const QDateTime &dateTime, bool withMilliseconds)
{
    return formatted(local(dateTime), 'T', withMilliseconds);
}

void CliOutput::appendLocal(std::string &out, qint64 msecsSinceEpoch, LocalClock &clock,
                            char separator, bool withMilliseconds)
{
    if (const auto wall = clock.wallTime(msecsSinceEpoch)) {
        char text[24];
        const qsizetype length = writeDirectly(text, *wall, separator, withMilliseconds);
        if (length > 0) {
            out.append(text, size_t(length));
            return;
        }
    }
    const QDateTime dateTime =
        LocalCalendar::fromEpochMilliseconds(msecsSinceEpoch, clock.zone());
    out += formatted(dateTime, separator, withMilliseconds).toStdString();
}

void CliOutput::appendUtf8(std::string &out, QStringView text)
{
    // Names are mostly ASCII, which needs no encoder.
    const size_t start = out.size();
    out.resize(start + size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80) {
            out.resize(start);
            const QByteArray bytes = text.toUtf8();
            out.append(bytes.constData(), size_t(bytes.size()));
            return;
        }
        out[start + size_t(i)] = char(c);
    }
}

nlohmann::ordered_json CliOutput::text(const std::optional<QString> &value)
{
    if (!value)
        return nullptr;
    return value->toStdString();
}

QString CliOutput::plural(int count, const QString &word)
{
    return QStringLiteral("%1 %2%3").arg(count).arg(word).arg(count == 1 ? "" : "s");
}

} // namespace tarvik
