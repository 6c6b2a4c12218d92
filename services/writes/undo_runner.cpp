#include "services/writes/undo_runner.h"

#include "services/writes/journal_change_reverser.h"
#include "services/writes/journal_line_format.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

namespace tarvik {

using json = nlohmann::ordered_json;

namespace {

bool usable(const JournalStep &step)
{
    return step.problem.isEmpty();
}

bool announced(const JournalChange &change)
{
    return !change.abandoned && !change.before.path.isEmpty();
}

// What of a file one change puts back, as a partly restored file is described.
QString partName(JournalChangeKind kind)
{
    switch (kind) {
    case JournalChangeKind::Rename:
        return QStringLiteral("name");
    case JournalChangeKind::Content:
        return QStringLiteral("content");
    case JournalChangeKind::Dates:
        return QStringLiteral("dates");
    case JournalChangeKind::Trash:
    case JournalChangeKind::Create:
        return QStringLiteral("place");
    }
    return {};
}

} // namespace

UndoRunner::UndoRunner(std::shared_ptr<UndoJournal> journal) : m_journal(std::move(journal)) {}

std::optional<JournalStep> UndoRunner::nextUndo() const
{
    if (!m_journal)
        return std::nullopt;
    // Read from the newest back, as far as needed: a step may be large.
    const std::vector<qint64> ids = m_journal->stepIds();
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
        std::optional<JournalStep> step = m_journal->step(*it);
        if (step && usable(*step) && !step->undone)
            return step;
    }
    return std::nullopt;
}

std::optional<JournalStep> UndoRunner::nextRedo() const
{
    if (!m_journal)
        return std::nullopt;
    // Undone steps sit on top of the others; the lowest of them was undone last.
    const std::vector<qint64> ids = m_journal->stepIds();
    std::optional<JournalStep> next;
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
        std::optional<JournalStep> step = m_journal->step(*it);
        if (!step)
            continue;
        if (usable(*step) && !step->undone)
            break;
        if (usable(*step))
            next = std::move(step);
    }
    return next;
}

JournalOutcome UndoRunner::undoLast()
{
    const std::optional<JournalStep> step = nextUndo();
    if (!step)
        return {};
    return run(*step, true);
}

JournalOutcome UndoRunner::redoNext()
{
    const std::optional<JournalStep> step = nextRedo();
    if (!step)
        return {};
    return run(*step, false);
}

JournalOutcome UndoRunner::run(const JournalStep &stepArgument, bool undo)
{
    JournalOutcome outcome;
    outcome.found = true;
    outcome.stepId = stepArgument.id;
    outcome.stepName = stepArgument.name;

    const UndoJournal::Lock lock(*m_journal);
    if (!lock.status().ok()) {
        outcome.error = QStringLiteral("the undo history cannot be opened: ") + lock.status().text;
        return outcome;
    }
    // Read again under the lock: another process may have taken it meanwhile.
    const std::optional<JournalStep> fresh = m_journal->step(stepArgument.id);
    if (!fresh || fresh->undone != stepArgument.undone) {
        outcome.error = QStringLiteral("the step was just taken by another Tarvik");
        return outcome;
    }
    const JournalStep &step = *fresh;
    JournalChangeReverser reverser(*m_journal, step.id);

    // What this run left at each path, and the paths of files left alone.
    QHash<QString, JournalFileState> produced;
    QSet<QString> failed;
    QStringList touched;
    // What this run put back of the file now at each path.
    QHash<QString, QStringList> restored;

    const int count = int(step.changes.size());
    for (int n = 0; n < count; ++n) {
        const JournalChange &change = step.changes[size_t(undo ? count - 1 - n : n)];
        if (!announced(change) || change.undone != !undo)
            continue;
        const QString from = undo ? JournalChangeReverser::undoPath(change) : change.before.path;
        const QString to = undo ? change.before.path : JournalChangeReverser::undoPath(change);
        if (failed.contains(from)) {
            failed.insert(to); // the same file: reported once
            continue;
        }
        std::optional<JournalFileState> expected;
        if (produced.contains(from))
            expected = produced.value(from);
        const JournalChangeReverser::Result result =
            undo ? reverser.undo(change, expected) : reverser.redo(change, expected);
        if (!result.ok) {
            failed.insert(from);
            failed.insert(to);
            const QStringList done = restored.value(from);
            outcome.leftAlone.push_back(
                {from, result.reason, done, done.isEmpty() ? QString() : partName(change.kind)});
            continue;
        }
        produced.remove(from);
        produced.insert(result.state.path, result.state);
        touched.removeAll(from);
        if (!touched.contains(result.state.path))
            touched.append(result.state.path);
        QStringList done = restored.take(from);
        if (const QString part = partName(change.kind); !done.contains(part))
            done.append(part);
        restored.insert(result.state.path, done);

        json line;
        line[undo ? "undone" : "redone"] = change.index;
        line["before"] = JournalLineFormat::toJson(undo ? result.state : result.captured);
        line["after"] = JournalLineFormat::toJson(undo ? result.captured : result.state);
        if (undo && !result.blob.isEmpty()) {
            line["afterBlob"] = result.blob.toStdString();
            line["afterBlobKind"] = result.blobKind.toStdString();
        }
        if (const UndoJournal::Status status = m_journal->append(step.id, line); !status.ok()) {
            // Nothing more is changed that the history could not follow. This file
            // is done; a later run finds it already back and writes its mark then.
            outcome.error = QStringLiteral("the undo history could not be updated (%1); "
                                           "the rest was left as it was, to be tried again")
                                .arg(status.text);
            break;
        }
    }

    // The step counts as undone (or redone) only when all of it is; a file left
    // alone keeps it where it was, so that it can be tried again.
    if (outcome.leftAlone.empty() && outcome.error.isEmpty()) {
        json event;
        event["event"] = undo ? "undo" : "redo";
        event["time"] =
            QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
        if (const UndoJournal::Status status = m_journal->append(step.id, event); status.ok())
            outcome.complete = true;
        else
            outcome.error =
                QStringLiteral("the undo history could not be updated: ") + status.text;
    }

    for (const QString &path : touched) {
        if (!failed.contains(path))
            outcome.paths.append(path);
    }
    outcome.files = int(outcome.paths.size());
    return outcome;
}

} // namespace tarvik
