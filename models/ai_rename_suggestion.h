#pragma once

#include "models/date_bucket.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tarvik {

// What the model suggested for one image.
struct AiRenameSuggestion
{
    QString originalName; // with extension
    QString originalPath;
    QString filename; // as written by the model: unchecked, made safe only when applied
    std::optional<QString> dateEstimate;
    QStringList people;
    std::optional<QString> location;
    std::optional<QString> activity;
    QString confidence; // "high", "medium", "low", or whatever the model wrote

    // Reads a reply (bare or fenced JSON object). Nothing when the reply is not
    // such an object or a member has the wrong type. Never throws.
    static std::optional<AiRenameSuggestion> fromApiResponse(const QString &reply,
                                                             const QString &originalName,
                                                             const QString &originalPath);

    // The date estimate as a bucket: an exact date, a decade ("late 1990s" is
    // 1997) or the first plausible year in the text. Nothing for a date outside
    // minEstimateYear..maxEstimateYear or not on the calendar.
    std::optional<DateBucket> dateBucket() const;
    static constexpr int minEstimateYear = 1900;
    static constexpr int maxEstimateYear = 2100;
};

} // namespace tarvik
