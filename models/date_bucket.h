#pragma once

#include "models/date_granularity.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace tarvik {

// A target date at year, month or day precision.
class DateBucket
{
public:
    // A day without a month is dropped: a bucket never carries one.
    explicit DateBucket(int year, std::optional<int> month = std::nullopt,
                        std::optional<int> day = std::nullopt);

    int year() const { return m_year; }
    std::optional<int> month() const { return m_month; }
    std::optional<int> day() const { return m_day; }

    DateGranularity granularity() const;
    QString label() const;
    // The label and " - ": what the date service puts in front of a file name.
    QString datePrefix() const;
    QDateTime defaultDateTime() const;
    int compareTo(const DateBucket &other) const;

    // "YYYY" (1800 to 2100), "YYYY-MM" or "YYYY-MM-DD", ASCII digits, surrounding
    // whitespace ignored; nothing for any other text.
    static std::optional<DateBucket> tryParse(const QString &text);

    nlohmann::ordered_json toJson() const;
    // Nothing when "year" is not an integer or "month"/"day" are neither integers nor null.
    static std::optional<DateBucket> fromJson(const nlohmann::ordered_json &object);

    bool operator==(const DateBucket &other) const = default;

private:
    int m_year;
    std::optional<int> m_month;
    std::optional<int> m_day;
};

size_t qHash(const DateBucket &bucket, size_t seed = 0) noexcept;

} // namespace tarvik
