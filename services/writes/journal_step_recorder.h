#pragma once

#include "models/journal_step_handle.h"
#include "services/writes/undo_journal.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tarvik {

// Records every change Tarvik makes to a user's file in the undo journal, before
// the change is made. The write paths call it at their lowest level (the atomic
// replacement, the host's rename, file dates and Trash), so every flow is recorded
// without knowing of the journal, only of the step handle they were given. A flow
// that changes many files opens a `JournalStepScope` and passes its handle down;
// the changes made with that handle become one step. Several steps may be open at
// once, each with its own handle; a change made with `JournalStepHandle::ownStep()`
// (or with the handle of a step already closed) is a step of its own.
//
// Callable from any thread. When the journal cannot be written the change still
// goes ahead and the user is warned once that it cannot be undone; a full disk
// refuses it (the change must not happen unrecorded when the cause is shared), and
// so does a journal that takes steps but fails to keep the bytes that undo one.
class JournalStepRecorder
{
public:
    static JournalStepRecorder &instance();

    // Records into the journal at `folder` from now on; an empty folder stops it.
    void open(const QString &folder);
    std::shared_ptr<UndoJournal> journal() const;
    // Told (on the recording thread) when a step cannot be recorded, and of what
    // a change did beside what was asked (see notice()).
    void setWarningHandler(std::function<void(const QString &)> handler);
    // Something a change did beside what was asked, for the user to know (a file
    // that had other hard links is a file of its own after its rewrite). Kept with
    // the notices of `step`; the handler hears the first of a step, or each one
    // made outside a step.
    void notice(const JournalStepHandle &step, const QString &text);

    // The answer to an announced change. A refused change must not be made.
    struct Ticket
    {
        qint64 step = 0;
        int change = -1;
        bool refused = false;
        QString error;
        bool recorded() const { return step > 0 && change >= 0; }
    };

    // THE hook for content: call it once `replacement` (a complete, flushed file,
    // or /proc/self/fd/N of one) is ready and just before it is renamed over
    // `original`. If the rename then fails, call abandon().
    Ticket beforeReplace(const JournalStepHandle &step, const QString &original,
                         const QString &replacement);
    struct Replacement
    {
        QString original;
        QString replacement;
    };
    // beforeReplace() for replacements renamed together (a group commit): what
    // undoes each is written and flushed together, then their entries with one
    // flush. One ticket each, in order; a refusal refuses them all. As a step of
    // their own they become one step.
    std::vector<Ticket> beforeReplaceAll(const JournalStepHandle &step,
                                         const std::vector<Replacement> &replacements);
    Ticket beforeRename(const JournalStepHandle &step, const QString &from, const QString &to);
    // Instants in milliseconds since the epoch, as the host gets them.
    Ticket beforeSetDates(const JournalStepHandle &step, const QString &path,
                          std::optional<double> createdMs, std::optional<double> modifiedMs);
    // The same for changes made one after the other: their entries go to the
    // disk together with one flush. One ticket each, in order.
    std::vector<Ticket> beforeRenameAll(const JournalStepHandle &step,
                                        const std::vector<std::pair<QString, QString>> &renames);
    struct DatesChange
    {
        QString path;
        std::optional<double> createdMs;
        std::optional<double> modifiedMs;
        // The modified time exactly as it will be set; wins over `modifiedMs`.
        std::optional<qint64> modifiedNs = std::nullopt;
    };
    std::vector<Ticket> beforeSetDatesAll(const JournalStepHandle &step,
                                          const std::vector<DatesChange> &changes);
    Ticket beforeTrash(const JournalStepHandle &step, const QString &path);
    // `replacement` (a complete, flushed file) is about to be moved to `path`,
    // where no file is yet.
    Ticket beforeCreate(const JournalStepHandle &step, const QString &path,
                        const QString &replacement);
    // Where the Trash put the item.
    void trashed(const Ticket &ticket, const QString &trashedPath);
    // The file as the change really left it, when that differs from what was
    // announced (a file system that cannot hold the time set keeps another).
    void settled(const Ticket &ticket, const JournalFileState &after);
    // The announced change failed and changed nothing.
    void abandon(const Ticket &ticket);

private:
    friend class JournalStepScope;
    struct Scope
    {
        int depth = 0; // scopes opened with its handle that are still alive
        QString name;
        qint64 step = 0;
        int nextChange = 0;
        bool broken = false; // recording failed once; the rest is not recorded
        QString warning;
        QStringList notices;
        // What this step's changes left at each path (absolute), so that the next
        // change of the same file finds it so or is refused: what another program
        // did in between is no part of this step, and undoing the step must not
        // take it back. For each change, what it replaced there, for abandon().
        QHash<QString, JournalFileState> left;
        QHash<int, QList<std::pair<QString, std::optional<JournalFileState>>>> leftBefore;
    };

    using Line = std::optional<nlohmann::ordered_json>;

    // The open step `step` names, if any (under the lock).
    Scope *scopeOf(const JournalStepHandle &step);
    Scope *scopeWithStep(qint64 step);
    // Whether the file a line describes as its `before` is what the step's earlier
    // change of it left; notes what the line leaves (under the lock).
    static bool follows(const Scope &scope, const nlohmann::ordered_json &line);
    static void noteLeft(Scope &scope, int change, const nlohmann::ordered_json &line);
    // The journal to record `step`'s changes in now, if any.
    std::shared_ptr<UndoJournal> recordingJournal(const JournalStepHandle &step);
    // Describes (outside the lock) and records a change of each of `paths` that is
    // not ignored; a step opened for them is named after `action`.
    std::vector<Ticket> recordAll(const JournalStepHandle &step, const QString &action,
                                  const QStringList &paths,
                                  const std::function<Line(size_t)> &describe);
    // Appends the lines that are there, numbered, to `step` when it is open, else
    // to a new one called `implicitName`, with one flush; a ticket for each line.
    std::vector<Ticket> commitLines(const JournalStepHandle &step,
                                    const std::shared_ptr<UndoJournal> &journal,
                                    const QString &implicitName, std::vector<Line> &lines);
    void warn(Scope *scope, const QString &reason);
    bool ignores(const QString &path) const;

    mutable std::mutex m_mutex;
    std::shared_ptr<UndoJournal> m_journal;
    std::function<void(const QString &)> m_warningHandler;
    std::unordered_map<qint64, Scope> m_scopes;
    qint64 m_lastHandle = 0;
    bool m_warnedAlone = false;
};

} // namespace tarvik
