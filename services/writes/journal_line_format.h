#pragma once

#include "models/journal_step.h"

#include <QString>
#include <QtGlobal>

#include <nlohmann/json.hpp>

namespace tarvik {

// How a step's file reads and writes: one JSON object a line, each announcing a
// change, its outcome or an undo or redo of the step. Reading is forgiving, since a
// crash may cut the last line short and a later version may add lines.
class JournalLineFormat
{
public:
    static nlohmann::ordered_json toJson(const JournalFileState &state);
    static JournalFileState stateFromJson(const nlohmann::ordered_json &json);
    static QString kindName(JournalChangeKind kind);
    // A string value's text; empty for anything else.
    static QString textOf(const nlohmann::ordered_json &value);
    // False in `ok` for a kind this version does not know.
    static JournalChangeKind kindFrom(const QString &name, bool &ok);
    // Lays one line onto the step read so far; a line it cannot use changes nothing.
    // Each change has a line of its own, so an index of `maxChanges` (the step's
    // lines) or more is damage and is not made room for.
    static void applyLine(JournalStep &step, const nlohmann::ordered_json &line,
                          qsizetype maxChanges);
};

} // namespace tarvik
