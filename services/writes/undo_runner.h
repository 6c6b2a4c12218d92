#pragma once

#include "models/journal_step.h"
#include "services/writes/undo_journal.h"

#include <memory>
#include <optional>

namespace tarvik {

// Takes steps of the undo journal back and does them again. Each file is put back
// byte for byte and to the nanosecond of its dates, through the same atomic
// replacement as every other write, and only when it is still exactly what the
// step left: a file changed, moved or replaced since is left alone and named in
// the outcome, and the step's other files are still done. A rename is never undone
// over another file. Blocking; the window runs it on a worker.
class UndoRunner
{
public:
    explicit UndoRunner(std::shared_ptr<UndoJournal> journal);

    // The step an undo or a redo would take now, if any.
    std::optional<JournalStep> nextUndo() const;
    std::optional<JournalStep> nextRedo() const;

    JournalOutcome undoLast();
    JournalOutcome redoNext();

private:
    JournalOutcome run(const JournalStep &step, bool undo);

    std::shared_ptr<UndoJournal> m_journal;
};

} // namespace tarvik
