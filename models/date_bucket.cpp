/*
 * Holds a date of year, month or day precision and converts it to and from text and JSON. The
 * constructor keeps one rule that the other methods rely on: a day is present only together with a
 * month. tryParse() checks the ranges of what it reads, while the constructor and fromJson() take
 * numbers as they come, so the real calendar is left to callers.
 */
#include "models/date_bucket.h"

#include "models/local_calendar.h"

#include <QRegularExpression>

#include <limits>

namespace tarvik {

// Tests the parameter, not the member, to decide whether the day is kept: year 1999 with day 5 and
// no month becomes plain 1999.
DateBucket::DateBucket(int year, std::optional<int> month, std::optional<int> day)
    : m_year(year), m_month(month), m_day(month ? day : std::nullopt)
{
}

DateGranularity DateBucket::granularity() const
{
    if (m_day)
        return DateGranularity::day;
    if (m_month)
        return DateGranularity::month;
    return DateGranularity::year;
}

QString DateBucket::label() const
{
    const auto twoDigits = [](int value) {
        return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
    };
    if (m_month && m_day)
        return QString::number(m_year) + QLatin1Char('-') + twoDigits(*m_month)
            + QLatin1Char('-') + twoDigits(*m_day);
    if (!m_month)
        return QString::number(m_year);
    return QString::number(m_year) + QLatin1Char('-') + twoDigits(*m_month);
}

QString DateBucket::datePrefix() const
{
    return label() + QStringLiteral(" - ");
}

// Picks a time inside the period when only part of the date is known: 2001 gives 1 July 2001 at
// 12:00, and 2001-05 gives 15 May 2001 at 14:00.
QDateTime DateBucket::defaultDateTime() const
{
    switch (granularity()) {
    case DateGranularity::year:
        return LocalCalendar::localDateTime(LocalCalendar::normalisedDate(m_year, 7, 1),
                                            QTime(12, 0));
    case DateGranularity::month:
        return LocalCalendar::localDateTime(LocalCalendar::normalisedDate(m_year, *m_month, 15),
                                            QTime(14, 0));
    case DateGranularity::day:
        // Leaves the switch for the return below, where both month and day are known to be
        // present.
        break;
    }
    return LocalCalendar::localDateTime(LocalCalendar::normalisedDate(m_year, *m_month, *m_day),
                                        QTime(14, 0));
}

// An absent part counts as 0, so a coarser bucket sorts before the finer ones within it: 1999,
// then 1999-01, then 1999-01-01.
int DateBucket::compareTo(const DateBucket &other) const
{
    const auto cmp = [](int a, int b) { return a < b ? -1 : (a > b ? 1 : 0); };
    if (const int c = cmp(m_year, other.m_year))
        return c;
    if (const int c = cmp(m_month.value_or(0), other.m_month.value_or(0)))
        return c;
    return cmp(m_day.value_or(0), other.m_day.value_or(0));
}

std::optional<DateBucket> DateBucket::tryParse(const QString &text)
{
    // The patterns are anchored at both ends, so a text can match only one of the three forms. A
    // failed range check can therefore return at once.
    static const QRegularExpression dayForm(
        QRegularExpression::anchoredPattern(QStringLiteral("([0-9]{4})-([0-9]{2})-([0-9]{2})")));
    static const QRegularExpression monthForm(
        QRegularExpression::anchoredPattern(QStringLiteral("([0-9]{4})-([0-9]{2})")));
    static const QRegularExpression yearForm(
        QRegularExpression::anchoredPattern(QStringLiteral("([0-9]{4})")));

    const QString trimmed = text.trimmed();
    if (const auto m = dayForm.match(trimmed); m.hasMatch()) {
        const int month = m.captured(2).toInt();
        const int day = m.captured(3).toInt();
        // Checks ranges only: 2023-02-31 passes, 2023-13-01 does not.
        if (month >= 1 && month <= 12 && day >= 1 && day <= 31)
            return DateBucket(m.captured(1).toInt(), month, day);
        return std::nullopt;
    }
    if (const auto m = monthForm.match(trimmed); m.hasMatch()) {
        const int month = m.captured(2).toInt();
        if (month >= 1 && month <= 12)
            return DateBucket(m.captured(1).toInt(), month);
        return std::nullopt;
    }
    if (const auto m = yearForm.match(trimmed); m.hasMatch()) {
        const int year = m.captured(1).toInt();
        // The year limits apply to a year standing alone. With a month or day, any four digits are
        // taken.
        if (year >= 1800 && year <= 2100)
            return DateBucket(year);
    }
    return std::nullopt;
}

nlohmann::ordered_json DateBucket::toJson() const
{
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["year"] = m_year;
    // Absent parts are left out, which fromJson() reads back as absent.
    if (m_month)
        object["month"] = *m_month;
    if (m_day)
        object["day"] = *m_day;
    return object;
}

namespace {

std::optional<int> asInt(const nlohmann::ordered_json &value)
{
    // Must come before the signed test, which is also true for unsigned numbers: a value above the
    // signed 64-bit range would not survive being read as signed.
    if (value.is_number_unsigned()) {
        const auto v = value.get<std::uint64_t>();
        if (v > std::uint64_t(std::numeric_limits<int>::max()))
            return std::nullopt;
        return int(v);
    }
    if (value.is_number_integer()) {
        const auto v = value.get<std::int64_t>();
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            return std::nullopt;
        return int(v);
    }
    // Reached by text, booleans and fractions, and also by 3.0, which is stored as a
    // floating-point number.
    return std::nullopt;
}

// A missing or null field is absent; any other non-integer is an error.
bool readOptionalInt(const nlohmann::ordered_json &object, const char *key,
                     std::optional<int> &out)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return true;
    // An empty result here means a wrong type or a number beyond int, and false tells the caller
    // to refuse the object.
    out = asInt(*it);
    return out.has_value();
}

} // namespace

std::optional<DateBucket> DateBucket::fromJson(const nlohmann::ordered_json &object)
{
    if (!object.is_object())
        return std::nullopt;
    const auto yearIt = object.find("year");
    if (yearIt == object.end())
        return std::nullopt;
    // Null is refused here, unlike for month and day, because a bucket cannot exist without a
    // year.
    const std::optional<int> year = asInt(*yearIt);
    if (!year)
        return std::nullopt;
    std::optional<int> month;
    std::optional<int> day;
    if (!readOptionalInt(object, "month", month) || !readOptionalInt(object, "day", day))
        return std::nullopt;
    return DateBucket(*year, month, day);
}

size_t qHash(const DateBucket &bucket, size_t seed) noexcept
{
    // Presence is hashed beside the value because operator== tells an absent month from a month of
    // 0, which fromJson() can produce.
    return qHashMulti(seed, bucket.year(), bucket.month().has_value(), bucket.month().value_or(0),
                      bucket.day().has_value(), bucket.day().value_or(0));
}

} // namespace tarvik
