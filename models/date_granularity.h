#pragma once

#include <QString>

namespace tarvik {

// How much of a date something carries, coarsest first: a date bucket, or the
// date prefix of a file name.
enum class DateGranularity { year, month, day };

// The value's own name ("year", "month", "day"), as a bucket tile shows it.
inline QString dateGranularityName(DateGranularity granularity)
{
    switch (granularity) {
    case DateGranularity::year:
        return QStringLiteral("year");
    case DateGranularity::month:
        return QStringLiteral("month");
    case DateGranularity::day:
        break;
    }
    return QStringLiteral("day");
}

} // namespace tarvik
