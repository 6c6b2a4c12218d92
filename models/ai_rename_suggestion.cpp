/*
 * Turns a model's reply into a suggestion and, as a separate step, the suggestion's free-text date
 * into a date bucket. Parsing keeps the estimate as written. It is interpreted when dateBucket()
 * is called: readEstimate() finds a date in the text, then range and calendar checks decide
 * whether it counts.
 */
#include "models/ai_rename_suggestion.h"

#include "models/json_text.h"

#include <QDate>
#include <QRegularExpression>

namespace tarvik {

std::optional<AiRenameSuggestion> AiRenameSuggestion::fromApiResponse(const QString &reply,
                                                                      const QString &originalName,
                                                                      const QString &originalPath)
{
    const nlohmann::ordered_json json = JsonText::fromReply(reply);
    if (!json.is_object())
        return std::nullopt;

    // The lambda clears this flag on a wrong type and reports the member as absent, so the reply
    // is refused in one place after the members have been read.
    bool wellTyped = true;
    const auto optionalText = [&](const char *name) -> std::optional<QString> {
        const auto member = json.find(name);
        if (member == json.end() || member->is_null())
            return std::nullopt;
        if (!member->is_string()) {
            wellTyped = false;
            return std::nullopt;
        }
        return QString::fromStdString(member->get<std::string>());
    };

    AiRenameSuggestion suggestion;
    suggestion.originalName = originalName;
    suggestion.originalPath = originalPath;
    suggestion.filename = optionalText("filename").value_or(originalName);
    suggestion.dateEstimate = optionalText("date_estimate");
    suggestion.location = optionalText("location");
    suggestion.activity = optionalText("activity");
    suggestion.confidence = optionalText("confidence").value_or(QStringLiteral("medium"));

    const auto people = json.find("people");
    if (people != json.end() && !people->is_null()) {
        if (!people->is_array())
            return std::nullopt;
        // Entries need not be strings, unlike the members above: each is turned into text whatever
        // its JSON type.
        for (const auto &entry : *people)
            suggestion.people.append(JsonText::textForm(entry));
    }
    if (!wellTyped)
        return std::nullopt;
    return suggestion;
}

namespace {

// What the estimate's text reads as, before asking whether it can be a photo's date.
std::optional<DateBucket> readEstimate(const QString &estimate)
{
    const QString s = estimate.trimmed().toLower();
    // Exact forms come first, because the year search below would cut "1990-05" down to 1990.
    if (std::optional<DateBucket> exact = DateBucket::tryParse(s))
        return exact;

    static const QRegularExpression decade(QStringLiteral("(early|mid|late)?\\s*(\\d{4})s"));
    const QRegularExpressionMatch decadeMatch = decade.match(s);
    if (decadeMatch.hasMatch()) {
        const int start = decadeMatch.captured(2).toInt();
        const QString word = decadeMatch.captured(1);
        // "early 1990s" gives 1992, "late 1990s" 1997, and "mid 1990s" or a bare "1990s" 1995.
        const int offset = word == QLatin1String("early") ? 2 : word == QLatin1String("late") ? 7 : 5;
        return DateBucket(start + offset);
    }

    static const QRegularExpression year(QStringLiteral("(\\d{4})"));
    const QRegularExpressionMatch yearMatch = year.match(s);
    if (yearMatch.hasMatch()) {
        const int value = yearMatch.captured(1).toInt();
        // Wider than the range dateBucket() accepts: 1850 is read here and then refused there.
        if (value >= 1800 && value <= 2100)
            return DateBucket(value);
    }
    return std::nullopt;
}

} // namespace

std::optional<DateBucket> AiRenameSuggestion::dateBucket() const
{
    if (!dateEstimate)
        return std::nullopt;
    // A model's guess of year 7 or of 31 February would become a malformed name
    // and EXIF date; such a guess is no estimate and the file keeps its own dates.
    const std::optional<DateBucket> bucket = readEstimate(*dateEstimate);
    if (!bucket || bucket->year() < minEstimateYear || bucket->year() > maxEstimateYear)
        return std::nullopt;
    // A bucket with a day also has a month, so the month can be read unchecked. tryParse() lets
    // 1999-02-31 through, and it is refused here.
    if (bucket->day() && !QDate(bucket->year(), *bucket->month(), *bucket->day()).isValid())
        return std::nullopt;
    return bucket;
}

} // namespace tarvik
