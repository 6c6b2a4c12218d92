#pragma once

#include "models/journal_step.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

namespace tarvik {

// The journal lines and step names the recorder writes: what a change was, in
// the journal's own words.
class JournalStepLines
{
public:
    // One change's line, numbered when it is written.
    static nlohmann::ordered_json change(JournalChangeKind kind, const JournalFileState &before,
                                         const JournalFileState &after);
    // The name of a step that no scope named: "Rename “a.jpg”", "Rename 3 files".
    static QString stepName(const QString &action, const QStringList &paths);
    // The line announcing that `replacement` takes `original`'s place, and the
    // bytes that rebuild the original (`blobKind` says which: its head before the
    // first scan when the picture data is unchanged, else the whole file).
    // Nothing when either file cannot be read.
    static std::optional<nlohmann::ordered_json> replacement(const QString &original,
                                                             const QString &replacement,
                                                             QByteArray &saved,
                                                             QString &blobKind);
};

} // namespace tarvik
