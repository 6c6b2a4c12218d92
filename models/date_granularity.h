#pragma once

#include <QString>

// The precision of a date bucket, coarsest first.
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
