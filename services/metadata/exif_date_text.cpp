// The text form of EXIF date-times ("2003:06:14 10:30:00"), read and written by
// every EXIF path; kept apart from the reads and writes themselves.
#include "services/metadata/exif_service.h"

#include <QDate>
#include <QTime>

#include <array>

namespace tarvik {

std::optional<QDateTime> ExifService::parseExifDateTime(const QString &text)
{
    const QStringList halves = text.split(QLatin1Char(' '));
    if (halves.size() != 2)
        return std::nullopt;
    const QStringList date = halves[0].split(QLatin1Char(':'));
    const QStringList time = halves[1].split(QLatin1Char(':'));
    if (date.size() != 3 || time.size() != 3)
        return std::nullopt;
    std::array<qint64, 6> fields{};
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        fields[i] = (i < 3 ? date[i] : time[i - 3]).toInt(&ok, 10);
        if (!ok)
            return std::nullopt;
    }
    const auto [year, month, day, hour, minute, second] = fields;
    // Cameras write "0000:00:00 00:00:00" for an unknown date; the calendar has
    // no year 0, so such a text is no date rather than one in 2 BC.
    if (year == 0)
        return std::nullopt;

    // Out-of-range fields carry into the next larger one, as in a calendar
    // that counts on (month 13 is January of the next year, second 60 the next
    // minute). A year the calendar has no room for gives nothing.
    const qint64 monthIndex = year * 12 + (month - 1);
    const int normalYear = int(monthIndex >= 0 ? monthIndex / 12 : (monthIndex - 11) / 12);
    const int normalMonth = int(monthIndex - qint64(normalYear) * 12) + 1;
    const QDate first(normalYear, normalMonth, 1);
    if (!first.isValid())
        return std::nullopt;
    const qint64 seconds = hour * 3600 + minute * 60 + second;
    const qint64 extraDays = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
    const QDate dateOnly = first.addDays(day - 1 + extraDays);
    const QTime timeOnly = QTime(0, 0).addSecs(int(seconds - extraDays * 86400));
    const QDateTime result(dateOnly, timeOnly);
    if (!result.isValid())
        return std::nullopt;
    return result;
}

QString ExifService::formatExifDateTime(const QDateTime &dateTime)
{
    // A date-time with an offset or a zone is written as its own clock shows it.
    const bool zoned =
        dateTime.timeSpec() == Qt::OffsetFromUTC || dateTime.timeSpec() == Qt::TimeZone;
    const QDateTime local = zoned ? dateTime : dateTime.toLocalTime();
    const QDate date = local.date();
    const QTime time = local.time();
    return QStringLiteral("%1:%2:%3 %4:%5:%6")
        .arg(date.year())
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(time.hour(), 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.second(), 2, 10, QLatin1Char('0'));
}

} // namespace tarvik
