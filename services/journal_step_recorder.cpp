/*
 * Writes a line to the undo journal before a file is replaced, renamed, redated or moved to the
 * trash. Each before-method first checks whether the path is exempt, then hands record() a closure
 * that probes the file; record() numbers the change, appends it to a step and returns a ticket,
 * which trashed() and abandon() later use to add to that change. A JournalStepScope gathers the
 * changes made during its life into one step. The journal pointer, scope and warning flags are
 * shared between threads under m_mutex, while suppression is counted per thread.
 */
#include "services/journal_step_recorder.h"

#include "services/journal_file_probe.h"
#include "services/journal_line_format.h"

#include <QFileInfo>

#include <cmath>

using json = nlohmann::ordered_json;

namespace {

// A count rather than a flag, so that nested Suppress objects work; being per thread, it leaves
// recording on other threads running.
thread_local int suppressed = 0;

QString nameOf(const QString &path)
{
    return QFileInfo(path).fileName();
}

QString quoted(const QString &path)
{
    return QStringLiteral("\u201C") + nameOf(path) + QStringLiteral("\u201D");
}

json changeLine(JournalChangeKind kind, const JournalFileState &before,
                const JournalFileState &after)
{
    json line;
    // Set first because ordered_json keeps insertion order: record() overwrites the value later
    // and the key stays in front.
    line["change"] = 0; // numbered when it is written
    line["kind"] = JournalLineFormat::kindName(kind).toStdString();
    line["before"] = JournalLineFormat::toJson(before);
    line["after"] = JournalLineFormat::toJson(after);
    return line;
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
    m_journal = folder.isEmpty() ? nullptr : std::make_shared<UndoJournal>(folder);
    m_scope = {};
    m_warnedAlone = false;
}

// Hands out a shared pointer, so the journal outlives a later open() for as long as the caller
// uses it.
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

// Reads m_journal, so the caller must hold m_mutex. The added slash keeps a sibling such as
// "undo2" from matching the folder "undo".
bool JournalStepRecorder::ignores(const QString &path) const
{
    return suppressed > 0 || !m_journal
           || QFileInfo(path).absoluteFilePath().startsWith(m_journal->folder() + QLatin1Char('/'));
}

// Called with m_mutex held, which stays held while the handler runs. Inside a scope it warns once
// and marks the scope broken, so that record() skips the rest of it; outside, it warns once until
// a lone change is recorded again.
void JournalStepRecorder::warn(const QString &reason)
{
    const QString text =
        QStringLiteral("This change cannot be undone: the undo history could not be "
                       "written (%1)")
            .arg(reason);
    if (m_scope.depth > 0) {
        if (m_scope.broken)
            return;
        m_scope.broken = true;
        m_scope.warning = text;
    } else {
        if (m_warnedAlone)
            return;
        m_warnedAlone = true;
    }
    if (m_warningHandler)
        m_warningHandler(text);
}

// Gives an empty ticket when nothing was recorded, a refused one with an error text when the disk
// is full, and otherwise the step and change numbers. A full disk neither warns nor breaks the
// scope, so the next change tries again.
JournalStepRecorder::Ticket JournalStepRecorder::record(
    const QString &implicitName, const std::function<std::optional<json>()> &describe,
    const std::function<UndoJournal::Status(UndoJournal &, json &)> &save)
{
    std::shared_ptr<UndoJournal> journal;
    {
        const std::lock_guard guard(m_mutex);
        if (suppressed > 0 || !m_journal || (m_scope.depth > 0 && m_scope.broken))
            return {};
        journal = m_journal;
    }
    // Reading and hashing the files is done outside the lock.
    std::optional<json> line = describe();
    if (!line)
        return {};
    const auto refuse = [](const UndoJournal::Status &status) {
        Ticket ticket;
        ticket.refused = true;
        ticket.error = QStringLiteral("there is no room to record it for undo (%1)")
                           .arg(status.text);
        return ticket;
    };
    // The blob is stored before the line that names it, so a failure here leaves no line pointing
    // at a missing blob.
    if (save) {
        const UndoJournal::Status saved = save(*journal, *line);
        if (!saved.ok()) {
            if (saved.diskFull())
                return refuse(saved);
            const std::lock_guard guard(m_mutex);
            warn(saved.text);
            return {};
        }
    }

    // The lock was free during the slow work, so the journal may have been swapped and the scope
    // broken meanwhile; both are checked again.
    const std::lock_guard guard(m_mutex);
    if (journal != m_journal)
        return {};
    Ticket ticket;
    UndoJournal::Status status;
    if (m_scope.depth > 0) {
        if (m_scope.broken)
            return {};
        // Zero means the step is not begun yet. Beginning it with the first change keeps a scope
        // that changes nothing out of the journal.
        if (m_scope.step == 0)
            status = journal->beginStep(m_scope.name, m_scope.step);
        if (status.ok()) {
            ticket.step = m_scope.step;
            ticket.change = m_scope.nextChange;
        }
    } else {
        status = journal->beginStep(implicitName, ticket.step);
        ticket.change = 0;
    }
    if (status.ok()) {
        (*line)["change"] = ticket.change;
        status = journal->append(ticket.step, *line);
    }
    if (!status.ok()) {
        if (status.diskFull())
            return refuse(status);
        warn(status.text);
        return {};
    }
    // The number advances only after a successful append: with changes 0 and 1 written, a refused
    // third leaves 2 for the next one.
    if (m_scope.depth > 0)
        ++m_scope.nextChange;
    else
        m_warnedAlone = false;
    return ticket;
}

// Must run while the original still has its old content and the replacement is already complete,
// since both are hashed here.
JournalStepRecorder::Ticket JournalStepRecorder::beforeReplace(const QString &original,
                                                              const QString &replacement)
{
    {
        const std::lock_guard guard(m_mutex);
        if (ignores(original))
            return {};
    }
    // Filled by describe and used by save; record() calls them in that order before it returns, so
    // capturing by reference holds.
    QString blobKind;
    QByteArray saved;
    const auto describe = [&]() -> std::optional<json> {
        JournalFileState before;
        JournalFileState after;
        if (JournalFileProbe::probeWithDigest(original, before) != 0
            || JournalFileProbe::probeWithDigest(replacement, after) != 0)
            return std::nullopt;
        // The replacement was probed under its own path, but its content will end up under the
        // original's.
        after.path = original;
        // A metadata rewrite leaves the compressed picture as it was: the part
        // before the first scan is all that must be kept to rebuild the old file.
        bool ok = false;
        // With equal tails and a headSize of 20000, just those 20000 bytes are kept; a negative
        // headSize or differing tails keep the whole file.
        if (before.headSize >= 0 && after.headSize >= 0 && before.tailHash == after.tailHash) {
            saved = JournalFileProbe::readBytes(original, 0, before.headSize, ok);
            blobKind = QStringLiteral("head");
        } else {
            saved = JournalFileProbe::readBytes(original, 0, -1, ok);
            blobKind = QStringLiteral("file");
        }
        if (!ok)
            return std::nullopt;
        return changeLine(JournalChangeKind::Content, before, after);
    };
    // The name is entered even if storing failed, which does no harm because record() then drops
    // the line.
    const auto save = [&](UndoJournal &journal, json &line) {
        QString name;
        const UndoJournal::Status status = journal.storeBlob(saved, name);
        line["beforeBlob"] = name.toStdString();
        line["beforeBlobKind"] = blobKind.toStdString();
        saved.clear();
        return status;
    };
    return record(QStringLiteral("Change ") + quoted(original), describe, save);
}

JournalStepRecorder::Ticket JournalStepRecorder::beforeRename(const QString &from,
                                                             const QString &to)
{
    {
        const std::lock_guard guard(m_mutex);
        if (ignores(from))
            return {};
    }
    return record(QStringLiteral("Rename ") + quoted(from), [&]() -> std::optional<json> {
        JournalFileState before;
        if (JournalFileProbe::probe(from, before) != 0)
            return std::nullopt;
        JournalFileState after = before;
        after.path = to;
        return changeLine(JournalChangeKind::Rename, before, after);
    });
}

JournalStepRecorder::Ticket JournalStepRecorder::beforeSetDates(const QString &path,
                                                               std::optional<double> createdMs,
                                                               std::optional<double> modifiedMs)
{
    {
        const std::lock_guard guard(m_mutex);
        if (ignores(path))
            return {};
    }
    return record(QStringLiteral("Change dates of ") + quoted(path), [&]() -> std::optional<json> {
        JournalFileState before;
        if (JournalFileProbe::probe(path, before) != 0)
            return std::nullopt;
        JournalFileState after = before;
        // Milliseconds to nanoseconds: 1500.25 becomes 1500250000. A missing or non-finite value
        // keeps the probed time.
        if (modifiedMs && std::isfinite(*modifiedMs))
            after.modifiedNs = qint64(std::llround(*modifiedMs * 1.0e6));
        // What the creation record becomes is known only afterwards.
        if (createdMs) {
            after.createdKnown = false;
            after.createdRecord.reset();
        }
        return changeLine(JournalChangeKind::Dates, before, after);
    });
}

// The state afterwards is left empty, as the place in the trash is known only once trashed() is
// told of it.
JournalStepRecorder::Ticket JournalStepRecorder::beforeTrash(const QString &path)
{
    {
        const std::lock_guard guard(m_mutex);
        if (ignores(path))
            return {};
    }
    return record(QStringLiteral("Move ") + quoted(path) + QStringLiteral(" to the Trash"),
                  [&]() -> std::optional<json> {
                      JournalFileState before;
                      if (JournalFileProbe::probe(path, before) != 0)
                          return std::nullopt;
                      return changeLine(JournalChangeKind::Trash, before, JournalFileState());
                  });
}

void JournalStepRecorder::trashed(const Ticket &ticket, const QString &trashedPath)
{
    if (!ticket.recorded())
        return;
    JournalFileState after;
    // If the item cannot be probed, the line still states its path.
    if (JournalFileProbe::probe(trashedPath, after) != 0)
        after.path = trashedPath;
    json line;
    line["trashed"] = ticket.change;
    line["after"] = JournalLineFormat::toJson(after);
    if (const auto journal = this->journal())
        journal->append(ticket.step, line); // without it the item is looked for by inode
}

// The journal is only appended to: the change's own line stays, and this one cancels it by number.
void JournalStepRecorder::abandon(const Ticket &ticket)
{
    if (!ticket.recorded())
        return;
    json line;
    line["abandoned"] = ticket.change;
    if (const auto journal = this->journal())
        journal->append(ticket.step, line);
}

// Must be destroyed on the thread that created it, because the count is per thread.
JournalStepRecorder::Suppress::Suppress()
{
    ++suppressed;
}

JournalStepRecorder::Suppress::~Suppress()
{
    --suppressed;
}

// Only the outermost scope sets the name and resets the state; nested ones join its step and their
// names go unused. Changes from other threads join it too while it is open.
JournalStepScope::JournalStepScope(const QString &name)
{
    JournalStepRecorder &recorder = JournalStepRecorder::instance();
    const std::lock_guard guard(recorder.m_mutex);
    if (recorder.m_scope.depth++ == 0) {
        recorder.m_scope.name = name;
        recorder.m_scope.step = 0;
        recorder.m_scope.nextChange = 0;
        recorder.m_scope.broken = false;
        recorder.m_scope.warning.clear();
    }
}

JournalStepScope::~JournalStepScope()
{
    JournalStepRecorder &recorder = JournalStepRecorder::instance();
    const std::lock_guard guard(recorder.m_mutex);
    if (--recorder.m_scope.depth == 0)
        recorder.m_scope.step = 0;
}

// Empty while nothing went wrong. The text belongs to the shared scope, so nested scopes report
// the same one.
QString JournalStepScope::warning() const
{
    JournalStepRecorder &recorder = JournalStepRecorder::instance();
    const std::lock_guard guard(recorder.m_mutex);
    return recorder.m_scope.warning;
}

// "Rotate" gives "Rotate 1 file" for 1 and "Rotate 3 files" for 3. The number is filled in before
// joining, so a percent sign in the action is left alone.
QString JournalStepScope::filesName(const QString &action, int files)
{
    return files == 1 ? action + QStringLiteral(" 1 file")
                      : action + QStringLiteral(" %1 files").arg(files);
}
