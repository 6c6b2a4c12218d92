/*
 * Writes a change to the undo journal before it is made and hands back a ticket that names its
 * step and number. The before-calls describe the files outside the lock, then commitLines()
 * numbers the lines and appends them under `m_mutex`. The caller then makes the change and reports
 * through trashed(), settled() or abandon(), which append a follow-up line for that ticket. A
 * blank ticket means the change goes ahead unrecorded, a refused one that it should not be made.
 * An open scope gathers changes into one step and remembers in `left` how it left each file, so
 * that work done by others in between is noticed.
 */
#include "services/writes/journal_step_recorder.h"

#include "services/writes/atomic_file.h"
#include "services/writes/journal_file_probe.h"
#include "services/writes/journal_line_format.h"
#include "services/writes/journal_step_lines.h"

#include <QFileInfo>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cmath>

namespace tarvik {

using json = nlohmann::ordered_json;

namespace {

// The key of a path in a step's record of what it left.
QString keyOf(const QString &path)
{
    // Relative and absolute spellings of a path share one key; links are not resolved.
    return QFileInfo(path).absoluteFilePath();
}

// Sets `refused`, which tells this ticket from a blank one: the caller gets an error to show
// instead of leave to go on without undo.
JournalStepRecorder::Ticket refusal(const UndoJournal::Status &status)
{
    JournalStepRecorder::Ticket ticket;
    ticket.refused = true;
    ticket.error = status.diskFull()
        ? QStringLiteral("there is no room to record it for undo (%1)").arg(status.text)
        : QStringLiteral("it could not be recorded for undo (%1)").arg(status.text);
    return ticket;
}

} // namespace

JournalStepRecorder &JournalStepRecorder::instance()
{
    static JournalStepRecorder recorder;
    return recorder;
}

void JournalStepRecorder::open(const QString &folder)
{
    const std::lock_guard guard(m_mutex);
    // An empty folder turns recording off. A call still holding the old journal keeps it alive
    // through its shared pointer, and commitLines() notices the switch.
    m_journal = folder.isEmpty() ? nullptr : std::make_shared<UndoJournal>(folder);
    // The steps still open begin again in the new journal.
    for (auto &[id, scope] : m_scopes) {
        // Step 0 makes the next commitLines() begin a step again, since a number from the old
        // journal means nothing in the new one.
        scope.step = 0;
        scope.nextChange = 0;
        scope.broken = false;
    }
    m_warnedAlone = false;
}

std::shared_ptr<UndoJournal> JournalStepRecorder::journal() const
{
    const std::lock_guard guard(m_mutex);
    return m_journal;
}

void JournalStepRecorder::setWarningHandler(std::function<void(const QString &)> handler)
{
    const std::lock_guard guard(m_mutex);
    m_warningHandler = std::move(handler);
}

// Call with `m_mutex` held, and use the pointer only while holding it. Null covers both a handle
// that names no step and one whose scope has closed.
JournalStepRecorder::Scope *JournalStepRecorder::scopeOf(const JournalStepHandle &step)
{
    if (!step.namesStep())
        return nullptr;
    const auto found = m_scopes.find(step.id());
    return found == m_scopes.end() ? nullptr : &found->second;
}

// Tickets carry the journal's step number, not the scope's id, hence the search. Zero is turned
// away first because it would match a scope that has not begun its step. Call with `m_mutex` held.
JournalStepRecorder::Scope *JournalStepRecorder::scopeWithStep(qint64 step)
{
    if (step <= 0)
        return nullptr;
    for (auto &[id, scope] : m_scopes) {
        if (scope.step == step)
            return &scope;
    }
    return nullptr;
}

// Whether the file is still as this step last left it. If the step set a file to 500 bytes and it
// now has 620, difference() gives a reason and the answer is false. A file the step has not
// touched yet passes.
bool JournalStepRecorder::follows(const Scope &scope, const json &line)
{
    const JournalFileState before =
        JournalLineFormat::stateFromJson(line.value("before", json::object()));
    if (before.path.isEmpty() || !before.inode)
        return true; // a file that was not there yet
    const auto left = scope.left.constFind(keyOf(before.path));
    return left == scope.left.constEnd() || !JournalFileProbe::difference(before, *left);
}

// Records the planned result as what the step leaves, before the change is really made. The
// entries it displaces are kept under the change's number so that abandon() can put them back. For
// a rename from a to b, the old entries of both a and b are saved, then b gets the new state.
void JournalStepRecorder::noteLeft(Scope &scope, int change, const json &line)
{
    const JournalFileState before =
        JournalLineFormat::stateFromJson(line.value("before", json::object()));
    const JournalFileState after =
        JournalLineFormat::stateFromJson(line.value("after", json::object()));
    QList<std::pair<QString, std::optional<JournalFileState>>> &replaced =
        scope.leftBefore[change];
    const auto forget = [&](const QString &path) {
        const QString key = keyOf(path);
        const auto found = scope.left.constFind(key);
        // An absent entry is saved too, as nullopt, so that abandon() knows to remove the key
        // rather than restore a value.
        replaced.append({key, found == scope.left.constEnd()
                                  ? std::nullopt
                                  : std::optional<JournalFileState>(*found)});
        scope.left.remove(key);
    };
    if (!before.path.isEmpty() && before.path != after.path)
        forget(before.path); // renamed or trashed: nothing of this step is there now
    // A trashed file has an empty `after`, so its old path is forgotten and nothing is put in its
    // place.
    if (!after.path.isEmpty() && after.inode) {
        forget(after.path);
        scope.left.insert(keyOf(after.path), after);
    }
}

void JournalStepRecorder::notice(const JournalStepHandle &step, const QString &text)
{
    std::function<void(const QString &)> handler;
    {
        const std::lock_guard guard(m_mutex);
        if (Scope *scope = scopeOf(step)) {
            // Said once for the step, however many of its files it concerns.
            if (scope->notices.contains(text))
                return;
            scope->notices.append(text);
            // Only the first notice of a step reaches the handler at once; later, different ones
            // are just kept in the scope. Without a scope each notice is passed on.
            if (scope->notices.size() > 1)
                return;
        }
        handler = m_warningHandler;
    }
    // Called after the lock is released, on a copy, so the handler may call the recorder itself.
    if (handler)
        handler(text);
}

// Leaves out the journal's own files. The added slash keeps a sibling apart: with the folder
// /x/undo, /x/undo/1.jsonl is ignored but /x/undo2/a.jpg is not. Reads `m_journal`, so the caller
// holds `m_mutex`.
bool JournalStepRecorder::ignores(const QString &path) const
{
    return !m_journal
           || QFileInfo(path).absoluteFilePath().startsWith(m_journal->folder() + QLatin1Char('/'));
}

// Warns once per scope and marks it broken, which stops recording for the rest of that step.
// Changes without a scope share `m_warnedAlone`, which is cleared when one of them is recorded
// again or a journal is opened. Call with `m_mutex` held.
void JournalStepRecorder::warn(Scope *scope, const QString &reason)
{
    const QString text =
        QStringLiteral("This change cannot be undone: the undo history could not be "
                       "written (%1)")
            .arg(reason);
    if (scope) {
        if (scope->broken)
            return;
        scope->broken = true;
        scope->warning = text;
    } else {
        if (m_warnedAlone)
            return;
        m_warnedAlone = true;
    }
    if (m_warningHandler)
        m_warningHandler(text);
}

// A first check that spares reading files when nothing will be recorded. The answer can be
// outdated once the lock is released, so commitLines() checks again.
std::shared_ptr<UndoJournal> JournalStepRecorder::recordingJournal(const JournalStepHandle &step)
{
    const std::lock_guard guard(m_mutex);
    if (step.isUnrecorded() || !m_journal)
        return nullptr;
    if (const Scope *scope = scopeOf(step); scope && scope->broken)
        return nullptr;
    return m_journal;
}

// Tickets match `paths` by position. `describe` gives the line for one path, or nothing when the
// file cannot be read, which leaves that ticket blank.
std::vector<JournalStepRecorder::Ticket> JournalStepRecorder::recordAll(
    const JournalStepHandle &step, const QString &action, const QStringList &paths,
    const std::function<Line(size_t)> &describe)
{
    std::vector<Line> lines(size_t(paths.size()));
    const std::shared_ptr<UndoJournal> journal = recordingJournal(step);
    if (!journal)
        return std::vector<Ticket>(lines.size());
    // Decided beforehand because ignores() needs the lock, while `describe` must run without it.
    std::vector<bool> recorded(lines.size());
    {
        const std::lock_guard guard(m_mutex);
        for (size_t i = 0; i < lines.size(); ++i)
            recorded[i] = !ignores(paths[qsizetype(i)]);
    }
    // Reading the files is done outside the lock.
    for (size_t i = 0; i < lines.size(); ++i) {
        if (recorded[i])
            lines[i] = describe(i);
    }
    return commitLines(step, journal, JournalStepLines::stepName(action, paths), lines);
}

// The one place where change lines are numbered and written. The lock is held from the check of
// the files to the append, so two threads sharing a scope cannot take the same numbers.
std::vector<JournalStepRecorder::Ticket> JournalStepRecorder::commitLines(
    const JournalStepHandle &handle, const std::shared_ptr<UndoJournal> &journal,
    const QString &implicitName, std::vector<Line> &lines)
{
    std::vector<Ticket> tickets(lines.size());
    // Without this return, a batch with nothing to record would still begin an empty step.
    if (std::none_of(lines.begin(), lines.end(), [](const Line &line) { return bool(line); }))
        return tickets;
    const std::lock_guard guard(m_mutex);
    // A handle whose step has closed records a step of its own, as one never opened.
    Scope *scope = scopeOf(handle);
    // The journal may have been switched, or the step broken, while the files were being read.
    if (journal != m_journal || (scope && scope->broken))
        return tickets;
    if (scope) {
        // A file this step changed before and another program changed since is
        // left alone: its "before" here would be that program's work.
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i] && !follows(*scope, *lines[i])) {
                // Only this file is refused; the rest of the batch is still written.
                lines[i].reset();
                tickets[i].refused = true;
                tickets[i].error = AtomicFile::changedMeanwhile();
            }
        }
        if (std::none_of(lines.begin(), lines.end(), [](const Line &line) { return bool(line); }))
            return tickets;
    }
    UndoJournal::Status status;
    qint64 step = 0;
    int change = 0;
    if (scope) {
        // A scope's step begins with its first recorded change, so a scope that changes nothing
        // leaves no step behind.
        if (scope->step == 0)
            status = journal->beginStep(scope->name, step);
        if (status.ok() && scope->step == 0)
            scope->step = step;
        step = scope->step;
        change = scope->nextChange;
    } else {
        status = journal->beginStep(implicitName, step);
    }
    std::vector<json> written;
    std::vector<int> writtenChanges;
    if (status.ok()) {
        // Numbers count only the lines that are written. With `nextChange` 2 and the second of
        // three lines empty, the first gets 2, the third gets 3 and the second ticket stays blank.
        for (size_t i = 0; i < lines.size(); ++i) {
            if (!lines[i])
                continue;
            (*lines[i])["change"] = change;
            writtenChanges.push_back(change);
            tickets[i].step = step;
            tickets[i].change = change++;
            written.push_back(std::move(*lines[i]));
        }
        status = journal->appendAll(step, written);
    }
    // A full disk refuses the whole batch, so its files should stay as they are. Other failures
    // warn and let the changes go ahead with blank tickets.
    if (!status.ok()) {
        if (status.diskFull())
            return std::vector<Ticket>(lines.size(), refusal(status));
        warn(scope, status.text);
        return std::vector<Ticket>(lines.size());
    }
    // Moved on only after a successful append, so a failed batch uses up no numbers and leaves no
    // trace in `left`.
    if (scope) {
        scope->nextChange = change;
        for (size_t k = 0; k < written.size(); ++k)
            noteLeft(*scope, writtenChanges[k], written[k]);
    } else {
        m_warnedAlone = false;
    }
    return tickets;
}

JournalStepRecorder::Ticket JournalStepRecorder::beforeReplace(const JournalStepHandle &step,
                                                              const QString &original,
                                                              const QString &replacement)
{
    return beforeReplaceAll(step, {{original, replacement}}).front();
}

// Stores the bytes that rebuild the originals first and writes the lines second, so a line does
// not name a blob that has yet to be stored. It must run while both the original and its
// replacement can still be read.
std::vector<JournalStepRecorder::Ticket> JournalStepRecorder::beforeReplaceAll(
    const JournalStepHandle &step, const std::vector<Replacement> &replacements)
{
    std::vector<Ticket> tickets(replacements.size());
    const std::shared_ptr<UndoJournal> journal = recordingJournal(step);
    if (!journal)
        return tickets;
    struct Described
    {
        // Position in `replacements`. Ignored files are not described, so with the second of three
        // ignored the two entries carry 0 and 2.
        size_t index = 0;
        Line line;
        QByteArray saved;
        QString blobKind;
    };
    std::vector<Described> described;
    {
        const std::lock_guard guard(m_mutex);
        for (size_t i = 0; i < replacements.size(); ++i) {
            if (!ignores(replacements[i].original))
                described.push_back({i, {}, {}, {}});
        }
    }
    if (described.empty())
        return tickets;
    // Reading and fingerprinting both sides of each file is most of the work: it
    // runs on every core, outside the lock.
    QtConcurrent::blockingMap(described, [&replacements](Described &file) {
        file.line = JournalStepLines::replacement(replacements[file.index].original,
                                                  replacements[file.index].replacement,
                                                  file.saved, file.blobKind);
    });
    std::vector<QByteArray> blobs;
    for (Described &file : described) {
        if (file.line)
            blobs.push_back(std::move(file.saved));
    }
    std::vector<QString> names;
    if (const UndoJournal::Status stored = journal->storeBlobs(blobs, names); !stored.ok()) {
        // A journal that cannot be written at all lets changes go ahead with a
        // warning; one that fails to keep what undoes these must not see them made.
        if (!stored.diskFull() && !journal->checkWritable().ok()) {
            const std::lock_guard guard(m_mutex);
            warn(scopeOf(step), stored.text);
            return tickets;
        }
        return std::vector<Ticket>(replacements.size(), refusal(stored));
    }
    std::vector<Line> lines(replacements.size());
    // Steps only over files that have a line, just as `blobs` was filled. If the second of three
    // could not be read, names[1] belongs to the third.
    size_t blob = 0;
    for (Described &file : described) {
        if (!file.line)
            continue;
        (*file.line)["beforeBlob"] = names[blob++].toStdString();
        (*file.line)["beforeBlobKind"] = file.blobKind.toStdString();
        lines[file.index] = std::move(file.line);
    }
    QStringList paths;
    for (const Replacement &replacement : replacements)
        paths.append(replacement.original);
    return commitLines(step, journal, JournalStepLines::stepName(QStringLiteral("Change"), paths),
                       lines);
}

JournalStepRecorder::Ticket JournalStepRecorder::beforeRename(const JournalStepHandle &step,
                                                             const QString &from,
                                                             const QString &to)
{
    return beforeRenameAll(step, {{from, to}}).front();
}

std::vector<JournalStepRecorder::Ticket> JournalStepRecorder::beforeRenameAll(
    const JournalStepHandle &step, const std::vector<std::pair<QString, QString>> &renames)
{
    QStringList paths;
    for (const auto &rename : renames)
        paths.append(rename.first);
    return recordAll(step, QStringLiteral("Rename"), paths, [&renames](size_t i) -> Line {
        JournalFileState before;
        if (JournalFileProbe::probe(renames[i].first, before) != 0)
            return std::nullopt;
        // A rename keeps identity, size and times, so the expected result is the same state under
        // the new path. Nothing of the content is read, which keeps this cheap.
        JournalFileState after = before;
        after.path = renames[i].second;
        return JournalStepLines::change(JournalChangeKind::Rename, before, after);
    });
}

JournalStepRecorder::Ticket JournalStepRecorder::beforeSetDates(const JournalStepHandle &step,
                                                               const QString &path,
                                                               std::optional<double> createdMs,
                                                               std::optional<double> modifiedMs)
{
    return beforeSetDatesAll(step, {{path, createdMs, modifiedMs}}).front();
}

std::vector<JournalStepRecorder::Ticket> JournalStepRecorder::beforeSetDatesAll(
    const JournalStepHandle &step, const std::vector<DatesChange> &changes)
{
    QStringList paths;
    for (const DatesChange &change : changes)
        paths.append(change.path);
    return recordAll(step, QStringLiteral("Change dates of"), paths, [&changes](size_t i) -> Line {
        const DatesChange &change = changes[i];
        JournalFileState before;
        if (JournalFileProbe::probe(change.path, before) != 0)
            return std::nullopt;
        JournalFileState after = before;
        // Exact nanoseconds win over milliseconds: 1.5 ms becomes 1500000 ns, but for present-day
        // times a double holds nanoseconds only in steps of 256. A value that is not finite is
        // passed over, because llround() has no defined result for it, and the old time stays.
        if (change.modifiedNs)
            after.modifiedNs = *change.modifiedNs;
        else if (change.modifiedMs && std::isfinite(*change.modifiedMs))
            after.modifiedNs = qint64(std::llround(*change.modifiedMs * 1.0e6));
        // What the creation record becomes is known only afterwards.
        if (change.createdMs) {
            after.createdKnown = false;
            after.createdRecord.reset();
        }
        return JournalStepLines::change(JournalChangeKind::Dates, before, after);
    });
}

// `after` stays empty because the place in the trash is not known yet; trashed() supplies it. The
// action has to be "Move", since stepName() adds "to the Trash" for exactly that word.
JournalStepRecorder::Ticket JournalStepRecorder::beforeTrash(const JournalStepHandle &step,
                                                            const QString &path)
{
    const std::vector<Ticket> tickets =
        recordAll(step, QStringLiteral("Move"), {path}, [&path](size_t) -> Line {
            JournalFileState before;
            if (JournalFileProbe::probe(path, before) != 0)
                return std::nullopt;
            return JournalStepLines::change(JournalChangeKind::Trash, before, JournalFileState());
        });
    return tickets.front();
}

// `replacement` holds the content about to be put at `path`, so it is probed where it lies now and
// the final path filled in. `before` has a path but no inode, which is how follows() recognises a
// file that was not there.
JournalStepRecorder::Ticket JournalStepRecorder::beforeCreate(const JournalStepHandle &step,
                                                             const QString &path,
                                                             const QString &replacement)
{
    const std::vector<Ticket> tickets =
        recordAll(step, QStringLiteral("Create"), {path}, [&path, &replacement](size_t) -> Line {
            JournalFileState after;
            if (JournalFileProbe::probeWithDigest(replacement, after) != 0)
                return std::nullopt;
            after.path = path;
            JournalFileState before;
            before.path = path; // nothing was there
            return JournalStepLines::change(JournalChangeKind::Create, before, after);
        });
    return tickets.front();
}

void JournalStepRecorder::trashed(const Ticket &ticket, const QString &trashedPath)
{
    if (!ticket.recorded())
        return;
    JournalFileState after;
    // When the item cannot be probed, its path alone is still worth noting.
    if (JournalFileProbe::probe(trashedPath, after) != 0)
        after.path = trashedPath;
    json line;
    line["trashed"] = ticket.change;
    line["after"] = JournalLineFormat::toJson(after);
    if (const auto journal = this->journal())
        journal->append(ticket.step, line); // without it the item is looked for by inode
}

// Replaces the planned state with the real one. Without this, a time the file system rounded would
// look like another program's work at the step's next change to the file. A path no longer in
// `left` is not put back, since a later change of the step may have moved the file away.
void JournalStepRecorder::settled(const Ticket &ticket, const JournalFileState &after)
{
    if (!ticket.recorded())
        return;
    json line;
    line["settled"] = ticket.change;
    line["after"] = JournalLineFormat::toJson(after);
    const std::lock_guard guard(m_mutex);
    if (Scope *scope = scopeWithStep(ticket.step); scope && scope->left.contains(keyOf(after.path)))
        scope->left.insert(keyOf(after.path), after);
    // Uses `m_journal` directly because journal() would lock `m_mutex` a second time.
    if (m_journal)
        m_journal->append(ticket.step, line);
}

void JournalStepRecorder::abandon(const Ticket &ticket)
{
    if (!ticket.recorded())
        return;
    {
        // What the step had left there before is what is there still.
        const std::lock_guard guard(m_mutex);
        if (Scope *scope = scopeWithStep(ticket.step)) {
            // Taking the saved entries out means that abandoning the same ticket again does not
            // disturb `left`.
            const auto replaced = scope->leftBefore.take(ticket.change);
            // Undone newest first, because one key can be saved twice when a rename's two paths
            // differ only in spelling. The list is then the old state followed by nothing: in
            // reverse the key is removed and then the old state restored.
            for (auto it = replaced.crbegin(); it != replaced.crend(); ++it) {
                if (it->second)
                    scope->left.insert(it->first, *it->second);
                else
                    scope->left.remove(it->first);
            }
        }
    }
    json line;
    line["abandoned"] = ticket.change;
    // Appended after the block above has released the lock, which journal() takes itself.
    if (const auto journal = this->journal())
        journal->append(ticket.step, line);
}

} // namespace tarvik
