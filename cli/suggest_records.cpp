/*
 * Turns one progress record of the AI rename run into a JSON object and hands it to CliOutput as
 * one line. The print method fills the keys that are common to all records, nests the suggestion
 * through a helper when there is one, and appends the closing keys on the done record. The object
 * type keeps insertion order, so the order of the assignments is the order of the keys in the
 * output.
 */
#include "cli/suggest_records.h"

#include "cli/cli_output.h"

#include <nlohmann/json.hpp>

namespace tarvik {

namespace {

const char *statusName(AiRenameStatus status)
{
    // Without a default label, the compiler can warn when a new status has no case here.
    switch (status) {
    case AiRenameStatus::processing: return "processing";
    case AiRenameStatus::completed: return "completed";
    case AiRenameStatus::error: return "error";
    case AiRenameStatus::summarizing: return "summarizing";
    case AiRenameStatus::done: return "done";
    case AiRenameStatus::awaitingUserInput: return "awaitingUserInput";
    }
    return "";
}

nlohmann::ordered_json suggestionJson(const AiRenameSuggestion &suggestion)
{
    nlohmann::ordered_json object;
    object["originalName"] = suggestion.originalName.toStdString();
    object["originalPath"] = suggestion.originalPath.toStdString();
    object["filename"] = suggestion.filename.toStdString();
    object["dateEstimate"] = CliOutput::text(suggestion.dateEstimate);
    // Started as an array because a default-constructed value is null: an image with no people
    // prints [] here.
    nlohmann::ordered_json people = nlohmann::ordered_json::array();
    for (const QString &person : suggestion.people)
        people.push_back(person.toStdString());
    object["people"] = std::move(people);
    object["location"] = CliOutput::text(suggestion.location);
    object["activity"] = CliOutput::text(suggestion.activity);
    object["confidence"] = suggestion.confidence.toStdString();
    return object;
}

} // namespace

void SuggestRecords::print(const AiRenameProgress &record)
{
    nlohmann::ordered_json object;
    object["status"] = statusName(record.status);
    object["index"] = record.currentIndex;
    object["fileName"] = record.fileName.toStdString();
    // Both branches need the same type, so the missing suggestion is an explicit JSON null and the
    // key stays.
    object["suggestion"] = record.suggestion ? suggestionJson(*record.suggestion)
                                             : nlohmann::ordered_json(nullptr);
    object["error"] = CliOutput::text(record.error);
    object["cost"] = record.cost;
    object["fromCache"] = record.fromCache;
    if (record.status == AiRenameStatus::done) {
        object["stopped"] = CliOutput::text(record.stopNotice);
        object["narrative"] = CliOutput::text(record.narrativeSummary);
        nlohmann::ordered_json people = nlohmann::ordered_json::array();
        // These are whole profile objects, unlike the plain names under a suggestion's people key;
        // an absent list gives an empty array.
        for (const PersonProfile &person : record.discoveredPeople.value_or(QList<PersonProfile>{}))
            people.push_back(person.toJson());
        object["people"] = std::move(people);
    }
    CliOutput::json(object);
}

} // namespace tarvik
