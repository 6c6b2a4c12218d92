#pragma once

#include "models/journal_step.h"
#include "services/writes/undo_journal.h"

#include <optional>

namespace tarvik {

// Takes one recorded change back (undo) or makes it again (redo), after checking
// that the file is still the one the change, or its undo, left behind.
class JournalChangeReverser
{
public:
    struct Result
    {
        bool ok = false;
        QString reason;            // why the file was left alone
        JournalFileState state;    // the file as this left it
        JournalFileState captured; // the file as this found it
        QString blob;              // where what it found was saved, for the way back
        QString blobKind;
    };

    // Notes it leaves on the way go into step `stepId`.
    JournalChangeReverser(UndoJournal &journal, qint64 stepId)
        : m_journal(journal), m_stepId(stepId)
    {
    }

    // `expected`: the file as an earlier part of this run left it, if it did.
    Result undo(const JournalChange &change, const std::optional<JournalFileState> &expected);
    Result redo(const JournalChange &change, const std::optional<JournalFileState> &expected);

    // Where the file of `change` is before it is undone.
    static QString undoPath(const JournalChange &change);

private:
    Result move(const QString &from, const QString &to, const JournalFileState &expected,
                const QString &takenText);
    // `keepFor`: the change being undone, whose dates as found are noted for its redo.
    Result setDates(const QString &path, const JournalFileState &expected,
                    const JournalFileState &target, const JournalChange *keepFor);
    // `keepFor`: the change being undone, whose current content is kept for its redo.
    Result rewrite(const QString &path, const JournalFileState &expected,
                   const JournalFileState &target, const QString &blob, const QString &kind,
                   const JournalChange *keepFor);
    Result undoTrash(const JournalChange &change, const std::optional<JournalFileState> &expected);
    Result redoTrash(const JournalChange &change, const JournalFileState &expected);
    Result moveToTrash(const QString &path, const JournalFileState &expected);
    Result fromTrash(const JournalFileState &trashed, const QString &to,
                     const JournalFileState &expected);

    UndoJournal &m_journal;
    qint64 m_stepId = 0;
};

} // namespace tarvik
