/*
 * Keeps the Undo and Redo menu texts current and takes the steps themselves. Work on the journal
 * goes to a pool of one thread, and each coroutine picks up the result after its co_await.
 * refresh() fills the two names from which the texts and canUndo()/canRedo() are made. take()
 * claims the shared change slot, runs one step, reports it, refreshes the names and then relists
 * the touched paths, in that order. Before using members again after a wait, the coroutines check
 * a QPointer, since the object may be gone by then.
 */
#include "screens/undo_flow.h"

#include "screens/change_slot.h"
#include "screens/home_state.h"
#include "screens/step_name_text.h"
#include "screens/user_prompts.h"
#include "services/writes/journal_step_recorder.h"
#include "services/writes/undo_runner.h"
#include "services/platform/worker_pool.h"

#include <QCoroFuture>
#include <QFileInfo>
#include <QPointer>
#include <QtConcurrent>

namespace tarvik {

namespace {

// refresh() and take() both queue here, so the next names are not read while a step is being taken
// back.
QThreadPool &undoPool()
{
    // One at a time: two undos must never race over the same files.
    static QThreadPool &pool = WorkerPool::bounded(1);
    return pool;
}

// Filled on the worker and handed back by value, so the worker touches no member of UndoFlow. A
// step that does not exist leaves its name empty and its count at -1.
struct NextSteps
{
    QString undo;
    QString redo;
    int undoFiles = -1;
    int redoFiles = -1;
};

} // namespace

UndoFlow::UndoFlow(HomeState &state, UserPrompts &prompts, std::shared_ptr<UndoJournal> journal,
                   QObject *parent)
    : QObject(parent), m_state(state), m_prompts(prompts), m_journal(std::move(journal))
{
    QPointer<UndoFlow> self(this);
    // The recorder is shared and not owned here, so the handler holds a QPointer instead of a bare
    // this.
    JournalStepRecorder::instance().setWarningHandler([self](const QString &text) {
        // Told on whichever thread recorded the change.
        QMetaObject::invokeMethod(
            self.data(),
            [self, text] {
                if (self)
                    self->m_prompts.notify(text, UserPrompts::Notice::BatchSummary);
            },
            Qt::QueuedConnection);
    });
    // Every change ends in a new listing, and so do changes made by tarvik-cli.
    connect(&m_state, &HomeState::filesChanged, this, [this] { refresh(); });
    // othersRunning() reads the slot, so the texts and canUndo()/canRedo() may differ as soon as
    // it is taken or freed.
    connect(&m_state.changeSlot(), &ChangeSlot::changed, this, &UndoFlow::changed);
}

UndoFlow::~UndoFlow()
{
    // Drops the handler set in the constructor, so the recorder does not keep one that belongs to
    // a destroyed flow.
    JournalStepRecorder::instance().setWarningHandler({});
}

// take() sets m_busy before it claims the slot, so a slot taken while m_busy is set counts as our
// own. Without that test the menu would say that an undo waits for itself.
bool UndoFlow::othersRunning() const
{
    return !m_busy && m_state.changeSlot().isTaken();
}

QString UndoFlow::waitingText(const QString &action) const
{
    // Both values go into one arg() call, so a "%2" inside a step name is left as text and not
    // filled in.
    return tr("%1 (not while \u201C%2\u201D runs)").arg(action, m_state.changeSlot().running());
}

QString UndoFlow::undoText() const
{
    // The name is also empty until the first refresh() has finished, so plain "Undo" shows then
    // too.
    const QString text = m_undoName.isEmpty() ? tr("Undo") : tr("Undo %1").arg(m_undoName);
    return othersRunning() ? waitingText(text) : text;
}

QString UndoFlow::redoText() const
{
    const QString text = m_redoName.isEmpty() ? tr("Redo") : tr("Redo %1").arg(m_redoName);
    return othersRunning() ? waitingText(text) : text;
}

QCoro::Task<> UndoFlow::refresh()
{
    if (!m_journal)
        co_return;
    QPointer<UndoFlow> self(this);
    // Numbers this reading. If readings 1 and 2 overlap, m_refreshes is 2 when the first resumes,
    // so 1 is dropped and cannot overwrite newer names.
    const int refresh = ++m_refreshes;
    // The worker shares ownership, so the journal lives until the reading ends even if this object
    // goes first.
    const std::shared_ptr<UndoJournal> journal = m_journal;
    QFuture<NextSteps> reading = QtConcurrent::run(&undoPool(), [journal] {
        const UndoRunner runner(journal);
        NextSteps next;
        if (const auto step = runner.nextUndo()) {
            next.undo = step->name;
            next.undoFiles = step->fileCount();
        }
        if (const auto step = runner.nextRedo()) {
            next.redo = step->name;
            next.redoFiles = step->fileCount();
        }
        return next;
    });
    const NextSteps next = co_await reading;
    // Only the latest reading counts.
    if (!self || refresh != m_refreshes)
        co_return;
    m_undoName = StepNameText::shown(next.undo, next.undoFiles);
    m_redoName = StepNameText::shown(next.redo, next.redoFiles);
    Q_EMIT changed();
}

QCoro::Task<> UndoFlow::undo()
{
    return take(false);
}

QCoro::Task<> UndoFlow::redo()
{
    return take(true);
}

QCoro::Task<> UndoFlow::take(bool redo)
{
    if (!m_journal || m_busy)
        co_return;
    QPointer<UndoFlow> self(this);
    // A shortcut may still fire while the menu item is disabled.
    m_busy = true;
    ChangeSlot::ClaimHandle claim = m_state.changeSlot().claim(redo ? tr("Redo") : tr("Undo"), true);
    // Another change holds the slot. m_busy is taken back, or othersRunning() would hide that
    // change and every later undo would return at the top.
    if (!claim) {
        m_busy = false;
        m_prompts.notify(m_state.changeSlot().busyText(), UserPrompts::Notice::FailureNoClose);
        co_return;
    }
    Q_EMIT changed();
    const std::shared_ptr<UndoJournal> journal = m_journal;
    QFuture<JournalOutcome> running = QtConcurrent::run(&undoPool(), [journal, redo] {
        UndoRunner runner(journal);
        return redo ? runner.redoNext() : runner.undoLast();
    });
    const JournalOutcome outcome = co_await running;
    if (!self)
        co_return;
    // Given up before refresh(), so that the changed() it ends with finds the menu items no longer
    // held back by this step.
    m_busy = false;
    claim.reset();
    report(outcome, redo);
    QCoro::Task<> reading = refresh();
    co_await reading;
    // Without touched paths there is nothing to list again or select.
    if (!self || outcome.paths.isEmpty())
        co_return;
    QCoro::Task<> relisting = m_state.relist(outcome.paths);
    co_await relisting;
}

QString UndoFlow::partText(const QString &part)
{
    if (part == QLatin1String("content"))
        return tr("content");
    if (part == QLatin1String("dates"))
        return tr("dates");
    if (part == QLatin1String("name"))
        return tr("name");
    // Whatever is not one of the three parts above reads as "place".
    return tr("place");
}

void UndoFlow::report(const JournalOutcome &outcome, bool redo)
{
    if (!outcome.found) {
        m_prompts.notify(redo ? tr("Nothing to redo") : tr("Nothing to undo"),
                         UserPrompts::Notice::FailureNoClose);
        return;
    }
    const QString step = StepNameText::shown(outcome.stepName);
    QString text;
    if (outcome.complete)
        text = (redo ? tr("Redone: %1") : tr("Undone: %1")).arg(step);
    else
        text = (redo ? tr("Not redone: %1") : tr("Not undone: %1")).arg(step);
    // Files left alone take precedence: outcome.error is added to the text only when there are
    // none.
    const int left = int(outcome.leftAlone.size());
    if (left > 0) {
        const JournalFileProblem &first = outcome.leftAlone.front();
        const QString files = left == 1 ? tr("1 file") : tr("%1 files").arg(left);
        if (first.restored.isEmpty()) {
            text += tr(". %1 could not be restored: %2: %3")
                        .arg(files, QFileInfo(first.path).fileName(), first.reason);
        } else {
            // With "content" and "dates" restored and "name" not, this reads "its content and
            // dates put back, not its name".
            QStringList parts;
            for (const QString &part : first.restored)
                parts << partText(part);
            text += tr(". %1 could not be fully restored: %2: its %3 put back, not its %4: %5")
                        .arg(files, QFileInfo(first.path).fileName(),
                             parts.join(tr(" and ")), partText(first.notRestored),
                             first.reason);
        }
        QStringList others;
        // The first file is described in full above; up to three more are only named. With 6 files
        // left alone, indexes 1 to 3 are listed and "and 2 more" follows.
        for (size_t i = 1; i < outcome.leftAlone.size() && i < 4; ++i)
            others.append(QFileInfo(outcome.leftAlone[i].path).fileName());
        if (!others.isEmpty())
            text += tr("; also %1").arg(others.join(QStringLiteral(", ")));
        if (left > 4)
            text += tr(" and %1 more").arg(left - 4);
        text += redo ? tr(". Redo tries them again.") : tr(". Undo tries them again.");
    } else if (!outcome.error.isEmpty()) {
        text += QStringLiteral(". ") + outcome.error;
    }
    // One file left alone or an error is enough for a Failure, whatever outcome.complete says.
    m_prompts.notify(text, left > 0 || !outcome.error.isEmpty()
                               ? UserPrompts::Notice::Failure
                               : UserPrompts::Notice::BatchSummary);
}

} // namespace tarvik
