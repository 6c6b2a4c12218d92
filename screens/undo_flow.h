#pragma once

#include "models/journal_step.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <memory>

namespace tarvik {

class HomeState;
class UndoJournal;
class UserPrompts;

// Edit ▸ Undo and Redo on the home screen. Knows the names of the steps an undo
// and a redo would take (read off the UI thread whenever the listing changes),
// takes them on a worker, tells the user what was done and which files were left
// alone, then lists the folder again with the files selected. Also passes on the
// journal's warning that a change could not be recorded.
class UndoFlow : public QObject
{
    Q_OBJECT
public:
    UndoFlow(HomeState &state, UserPrompts &prompts, std::shared_ptr<UndoJournal> journal,
             QObject *parent = nullptr);
    ~UndoFlow() override;

    // "Undo Apply Date to 12 files"; plain "Undo" when there is nothing to undo;
    // while another change runs, what it waits for.
    QString undoText() const;
    QString redoText() const;
    // Never while another change to files runs: it would take back a step that is
    // still being made.
    bool canUndo() const { return !m_busy && !othersRunning() && !m_undoName.isEmpty(); }
    bool canRedo() const { return !m_busy && !othersRunning() && !m_redoName.isEmpty(); }

    QCoro::Task<> refresh();
    QCoro::Task<> undo();
    QCoro::Task<> redo();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> take(bool redo);
    bool othersRunning() const;
    QString waitingText(const QString &action) const;
    void report(const JournalOutcome &outcome, bool redo);
    // A part of a file ("content", "dates", "name", "place") as the window says it.
    static QString partText(const QString &part);

    HomeState &m_state;
    UserPrompts &m_prompts;
    std::shared_ptr<UndoJournal> m_journal;
    QString m_undoName;
    QString m_redoName;
    bool m_busy = false;
    int m_refreshes = 0;
};

} // namespace tarvik
