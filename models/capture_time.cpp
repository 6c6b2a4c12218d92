/*
 * Turns a camera's wall-clock time into an absolute moment and converts UTC offsets between
 * seconds and text. instant() takes its offset from effectiveOffset(), which falls back to the
 * system zone's offset at the capture's own date and time, so daylight saving is judged for that
 * day and not for today.
 */
#include "models/capture_time.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <cstdlib>

namespace tarvik {

QDateTime CaptureTime::instant() const
{
    return QDateTime(m_date, m_time, Qt::OffsetFromUTC, effectiveOffset()).toUTC();
}

int CaptureTime::effectiveOffset() const
{
    return m_offset ? *m_offset : systemOffsetAt(m_date, m_time);
}

QString CaptureTime::displayText() const
{
    const QString text = wallTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!m_offset)
        return text;
    return text + QStringLiteral(" (UTC") + offsetText(*m_offset) + QLatin1Char(')');
}

QString CaptureTime::offsetText(int offsetSeconds)
{
    // The sign is written separately, so the division works on the absolute value: -12600 seconds
    // is 210 minutes and gives "-03:30".
    const int minutes = std::abs(offsetSeconds) / 60;
    return QStringLiteral("%1%2:%3")
        .arg(offsetSeconds < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

std::optional<int> CaptureTime::parseOffset(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed == QLatin1String("Z"))
        return 0;
    static const QRegularExpression form(QStringLiteral("^([+-])(\\d{2}):?(\\d{2})$"));
    const QRegularExpressionMatch match = form.match(trimmed);
    if (!match.hasMatch())
        return std::nullopt;
    const int hours = match.captured(2).toInt();
    const int minutes = match.captured(3).toInt();
    // "+14:00" still passes, "+14:01" and "+09:60" do not.
    if (minutes >= 60 || hours * 60 + minutes > 14 * 60)
        return std::nullopt;
    const int seconds = (hours * 60 + minutes) * 60;
    return match.captured(1) == QLatin1String("-") ? -seconds : seconds;
}

int CaptureTime::systemOffsetAt(const QDate &date, const QTime &time)
{
    return QDateTime(date, time).offsetFromUtc();
}

} // namespace tarvik
