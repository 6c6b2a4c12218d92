#pragma once

#include "models/date_granularity.h"

#include <QString>

#include <optional>

namespace tarvik {

// The date a file name starts with, as written: "2019", "2019-05" or "2019-05-12"
// in ASCII digits, and the separator after it. A date is taken whole or not at
// all: "2024-12-31 eve" is a day with the separator " ", never the month
// "2024-12" followed by "-31"; "20190512" and "2024-12-3" carry no date, and
// neither does a date run into letters ("2024-12-31T10"), whose meaning we
// cannot know. The separator is a hyphen with any spaces around it, else a run
// of spaces or underscores, else nothing when the date ends the name or is
// followed by a dot or other punctuation.
class NameDatePrefix
{
public:
    static std::optional<NameDatePrefix> of(const QString &name);

    int year() const { return m_year; }
    // 0 when absent.
    int month() const { return m_month; }
    int day() const { return m_day; }
    DateGranularity granularity() const { return m_granularity; }

    qsizetype dateLength() const { return m_dateLength; }
    // Where the name proper starts, after the separator.
    qsizetype restStart() const { return m_restStart; }
    bool hasSeparator() const { return m_restStart > m_dateLength; }

    QString separatorOf(const QString &name) const
    {
        return name.mid(m_dateLength, m_restStart - m_dateLength);
    }
    QString restOf(const QString &name) const { return name.mid(m_restStart); }

    // `name` with `label` as its date: a date it starts with is replaced and its
    // own separator kept; a name without one gets the label and " - " in front.
    static QString dated(const QString &name, const QString &label);
    // `name` without its date and separator; a date with nothing after it to
    // separate is kept, so a name never becomes its extension alone.
    static QString stripped(const QString &name);

private:
    int m_year = 0;
    int m_month = 0;
    int m_day = 0;
    DateGranularity m_granularity = DateGranularity::year;
    qsizetype m_dateLength = 0;
    qsizetype m_restStart = 0;
};

} // namespace tarvik
