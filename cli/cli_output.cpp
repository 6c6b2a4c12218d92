#include "cli/cli_output.h"

#include <QTimeZone>

#include <cstdio>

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
// time. A listing prints two of these per entry, and Qt's pattern formatter costs
// more than everything else about an entry together, so the common years are
// written directly; the rest go through Qt.
QString formatted(const QDateTime &dateTime, char separator, bool withMilliseconds)
{
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    if (date.year() < 1 || date.year() > 9999 || !time.isValid()) {
        QString pattern = QStringLiteral("yyyy-MM-dd") + QLatin1Char(separator)
                          + QStringLiteral("HH:mm:ss");
        if (withMilliseconds)
            pattern += QStringLiteral(".zzz");
        return dateTime.toString(pattern);
    }
    char16_t text[24];
    char16_t *out = text;
    const auto put = [&out](int value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            out[i] = char16_t(u'0' + value % 10);
        out += digits;
    };
    put(date.year(), 4);
    *out++ = u'-';
    put(date.month(), 2);
    *out++ = u'-';
    put(date.day(), 2);
    *out++ = char16_t(separator);
    put(time.hour(), 2);
    *out++ = u':';
    put(time.minute(), 2);
    *out++ = u':';
    put(time.second(), 2);
    if (withMilliseconds) {
        *out++ = u'.';
        put(time.msec(), 3);
    }
    return QString(reinterpret_cast<const QChar *>(text), out - text);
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

nlohmann::ordered_json CliOutput::text(const std::optional<QString> &value)
{
    if (!value)
        return nullptr;
    return value->toStdString();
}
