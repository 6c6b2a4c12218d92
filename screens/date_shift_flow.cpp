/*
 * Moves the capture dates of the given files by one offset that the user picks. run takes a
 * DateShiftState through load, has the prompts edit it, copies out its previews and offset, and
 * hands those to the service inside one journal step. The results then feed summaryText for the
 * notification and give the paths to select in the new listing.
 */
#include "screens/date_shift_flow.h"

#include "screens/date_assignment_flow.h"
#include "screens/date_shift_state.h"
#include "screens/home_state.h"
#include "screens/user_prompts.h"
#include "services/writes/journal_step_scope.h"

#include <QPointer>

namespace tarvik {

DateShiftFlow::DateShiftFlow(HomeState &state, UserPrompts &prompts, QObject *parent)
    : QObject(parent), m_state(state), m_prompts(prompts)
{
}

QString DateShiftFlow::summaryText(int shifted, qint64 seconds, int leftAlone, int errors,
                                   const QString &firstError)
{
    QString text = tr("Shifted %n file(s) by %1", nullptr, shifted)
                       .arg(DateShiftService::formatOffset(seconds));
    if (leftAlone > 0)
        text += tr(", %n left alone", nullptr, leftAlone);
    // firstError is appended rather than passed through arg(), so a percent sign in a file name
    // stays as it is.
    if (errors > 0)
        text += tr(", %n error(s): ", nullptr, errors) + firstError;
    return text;
}

QCoro::Task<> DateShiftFlow::run(QStringList paths)
{
    QPointer<DateShiftFlow> self(this);
    const QList<FileItem> files = m_state.filesAt(paths);
    if (files.isEmpty())
        co_return;

    DateShiftState choice(files);
    QCoro::Task<> loading = choice.load();
    co_await loading;
    QCoro::Task<bool> asking = m_prompts.confirmDateShift(choice);
    const bool apply = co_await asking;
    // Previews still being read would belong to an earlier offset than seconds(), so an answer
    // given while loading is dropped.
    if (!self || !apply || choice.isLoading() || !choice.canApply())
        co_return;

    const QList<DateShiftPreview> previews = choice.previews();
    const qint64 seconds = choice.seconds();
    const int shifting = choice.shiftCount();
    int leftAlone = 0;
    // Whatever willShift() turns down counts as left alone, so this and shiftCount() together add
    // up to the number of previews.
    for (const DateShiftPreview &preview : previews)
        leftAlone += preview.willShift() ? 0 : 1;

    QList<DateSyncResult> results;
    {
        // The whole batch is one step to undo.
        const JournalStepScope step(
            JournalStepScope::filesName(QStringLiteral("Shift Dates of"), shifting));
        QCoro::Task<QList<DateSyncResult>> applying =
            m_service.apply(step.handle(), previews, seconds, choice.zone());
        results = co_await applying;
    }
    if (!self)
        co_return;

    int errors = 0;
    QString firstError;
    QStringList shifted;
    // errors++ == 0 holds for the first failure only, so three failures give errors = 3 with the
    // text of the first.
    for (const DateSyncResult &result : std::as_const(results)) {
        if (result.success()) {
            shifted.append(result.path());
        } else if (errors++ == 0) {
            firstError = DateAssignmentFlow::fileError(result.path(),
                                                       result.error().value_or(QString()));
        }
    }
    m_prompts.notify(summaryText(int(shifted.size()), seconds, leftAlone, errors, firstError),
                     UserPrompts::Notice::BatchSummary);
    QCoro::Task<> relisting = m_state.relist(shifted);
    co_await relisting;
}

} // namespace tarvik
