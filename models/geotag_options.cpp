/*
 * Converts a clock offset between text and signed seconds; text from offsetText parses back to the
 * same number while its hours fit in four digits.
 */
#include "models/geotag_options.h"

#include <QRegularExpression>

namespace tarvik {

std::optional<qint64> GeotagOptions::parseOffset(const QString &text)
{
    static const QRegularExpression form(
        QStringLiteral("^([+-]?)(?:(?:(\\d{1,4}):)?(\\d{1,4}):)?(\\d{1,5})$"));
    const QRegularExpressionMatch match = form.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    // The optional groups fill from the right, so a lone number is seconds. A missing group
    // captures an empty string, which converts to 0, hence the separate flags.
    const bool hasHours = !match.captured(2).isEmpty();
    const bool hasMinutes = !match.captured(3).isEmpty();
    const qint64 hours = match.captured(2).toLongLong();
    const qint64 minutes = match.captured(3).toLongLong();
    const qint64 seconds = match.captured(4).toLongLong();
    // The leading field may run over ("90:00" is ninety minutes); the others
    // stay on the clock's face.
    if ((hasMinutes && seconds >= 60) || (hasHours && minutes >= 60))
        return std::nullopt;
    const qint64 total = (hours * 60 + minutes) * 60 + seconds;
    return match.captured(1) == QLatin1String("-") ? -total : total;
}

QString GeotagOptions::offsetText(qint64 seconds)
{
    // The sign is taken off first so that division and remainder work on a positive number: -3723
    // gives 1, 2 and 3, printed "-1:02:03".
    const qint64 left = seconds < 0 ? -seconds : seconds;
    return QStringLiteral("%1%2:%3:%4")
        .arg(seconds < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(left / 3600)
        .arg(left / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(left % 60, 2, 10, QLatin1Char('0'));
}

} // namespace tarvik
