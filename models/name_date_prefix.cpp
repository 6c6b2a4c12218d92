/*
 * Splits a file name into a leading date, a separator and the rest, working on positions in the
 * name. of() does all the reading, and dated() and stripped() only cut at the two positions it
 * stores. Those positions fit only the name they were read from, so a prefix must not be used to
 * cut another one.
 */
#include "models/name_date_prefix.h"

namespace tarvik {

namespace {

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// ECMAScript's \s, as names were always read: Unicode's own list differs at
// the edges (U+0085, U+FEFF).
bool isSpace(QChar c)
{
    switch (c.unicode()) {
    case u'\t': case u'\n': case 0x0B: case u'\f': case u'\r': case u' ': case 0xA0:
    case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
    case 0xFEFF:
        return true;
    default:
        return c.unicode() >= 0x2000 && c.unicode() <= 0x200A;
    }
}

// Two ASCII digits at `at`, as a number; -1 when they are not there.
int twoDigits(const QString &name, qsizetype at)
{
    if (at + 2 > name.size() || !isAsciiDigit(name[at]) || !isAsciiDigit(name[at + 1]))
        return -1;
    return (name[at].unicode() - u'0') * 10 + (name[at + 1].unicode() - u'0');
}

} // namespace

std::optional<NameDatePrefix> NameDatePrefix::of(const QString &name)
{
    if (name.size() < 4)
        return std::nullopt;
    int year = 0;
    for (qsizetype i = 0; i < 4; ++i) {
        if (!isAsciiDigit(name[i]))
            return std::nullopt;
        year = year * 10 + (name[i].unicode() - u'0');
    }

    NameDatePrefix found;
    found.m_year = year;
    qsizetype end = 4;
    // The longest form that is there: a shorter one would cut the date.
    if (end < name.size() && name[end] == u'-') {
        if (const int month = twoDigits(name, end + 1); month >= 0) {
            found.m_month = month;
            found.m_granularity = DateGranularity::month;
            // Each part taken adds a hyphen and two digits, so end goes 4, 7, 10 for "2019-05-12";
            // a part that does not match leaves end alone for the checks below to judge.
            end += 3;
            if (end < name.size() && name[end] == u'-') {
                if (const int day = twoDigits(name, end + 1); day >= 0) {
                    found.m_day = day;
                    found.m_granularity = DateGranularity::day;
                    end += 3;
                }
            }
        }
    }
    found.m_dateLength = end;

    if (end == name.size()) {
        found.m_restStart = end;
        return found;
    }
    const QChar next = name[end];
    // This is what refuses "20190512": the year ends at 4 and the next character is a digit.
    if (next.isLetterOrNumber() || next.isMark())
        return std::nullopt;
    // "2024-12-3" and "2024-1" are dates we cannot read, not a month or a year.
    if (next == u'-' && found.m_granularity != DateGranularity::day && end + 1 < name.size()
        && isAsciiDigit(name[end + 1]))
        return std::nullopt;

    // The hyphen form is tried first: in "2019 - trip" the date ends at 4 and the rest starts at
    // 7.
    qsizetype at = end;
    while (at < name.size() && isSpace(name[at]))
        ++at;
    if (at < name.size() && name[at] == u'-') {
        ++at;
        while (at < name.size() && isSpace(name[at]))
            ++at;
    } else {
        // No hyphen came after the spaces, so the scan starts again from the date's end, this time
        // taking underscores too: "2019_trip" has its rest at 5.
        at = end;
        while (at < name.size() && (isSpace(name[at]) || name[at] == u'_'))
            ++at;
    }
    found.m_restStart = at;
    return found;
}

QString NameDatePrefix::dated(const QString &name, const QString &label)
{
    // Cutting at the date's end, not at the rest, keeps the separator: "2019_trip" with the label
    // "2020-01" becomes "2020-01_trip".
    if (const auto prefix = of(name))
        return label + name.mid(prefix->m_dateLength);
    return label + QStringLiteral(" - ") + name;
}

QString NameDatePrefix::stripped(const QString &name)
{
    const auto prefix = of(name);
    // In "2019.jpg" the rest starts where the date ends, so the name comes back unchanged.
    if (!prefix || !prefix->hasSeparator())
        return name;
    return prefix->restOf(name);
}

} // namespace tarvik
