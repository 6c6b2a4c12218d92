// "Shift Dates…" on a real folder, with the dialog answered by a fake that edits
// the dialog's state: the preview rows, the batch, the notification, the
// selection afterwards and the one undo step. Then the dialog over that state.
#include "date_flow_fixture.h"
#include "screens/date_shift_flow.h"
#include "screens/date_shift_state.h"
#include "services/metadata/exif_service.h"
#include "services/platform/preferences_service.h"
#include "services/writes/journal_step_recorder.h"
#include "services/writes/undo_runner.h"
#include "support/test_main.h"
#include "views/date_shift_dialog.h"
#include "views/zone_combo_box.h"

#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableWidget>
#include <qcoro/qcorosignal.h>

#include <functional>
#include <memory>

namespace tarvik_tests::date_shift_flow_test {

using namespace tarvik;

namespace {

// Waits until the state has finished loading, and returns at once if it is idle. It loops because
// a change may be signalled while loading is still going on. The state is held by reference and
// must outlive the task.
QCoro::Task<> settled(DateShiftState &state)
{
    while (state.isLoading())
        co_await qCoro(&state, &DateShiftState::changed);
}

// Stands in for the user at the shift dialog: it edits the state as a user would, keeps what the
// dialog would have shown, and gives a preset answer. Notifications are recorded by the base
// class.
class ShiftPrompts : public RecordingPrompts
{
public:
    using RecordingPrompts::RecordingPrompts;

    QCoro::Task<bool> confirmDateShift(DateShiftState &state) override
    {
        // A test may leave choose unset; calling an empty std::function would throw.
        if (choose)
            choose(state);
        // The edit can start a new load, so the rows are read only once they belong to the chosen
        // offset.
        co_await settled(state);
        // Copies, because the tests look at them after the flow has finished with the state.
        rows = state.rows();
        summary = state.summary();
        applyLabel = state.applyLabel();
        co_return answer;
    }

    // Runs before the wait, so whatever it sets is reflected in the recorded rows.
    std::function<void(DateShiftState &)> choose;
    // False acts as Cancel.
    bool answer = true;
    QList<DateShiftState::Row> rows;
    QString summary;
    QString applyLabel;
};

// The file must have a capture date, as the result is dereferenced unchecked. The text is the wall
// time with dashes in the date, unlike EXIF's colons.
QString exifDate(const QString &path)
{
    return ExifService::readCaptureTimeNow(path)->wallTime().toString(
        QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

// Each test gets a new folder, prompts and flow from init, and an undo journal of its own.
class DateShiftFlowTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_journal;
    // The order of these three matters: the prompts hold a pointer to the folder's window, and the
    // flow is built on the folder's state and the prompts. Members are destroyed in reverse, so
    // the flow goes first.
    std::unique_ptr<DateFlowFixture> m_folder;
    std::unique_ptr<ShiftPrompts> m_prompts;
    std::unique_ptr<DateShiftFlow> m_flow;

    void run(const QStringList &names)
    {
        // The state has to list the folder first, since the files were made after it was
        // constructed.
        m_folder->list();
        QStringList paths;
        for (const QString &name : names)
            paths.append(m_folder->path(name));
        // Blocks until the flow is done, with the fake dialog answered on the way.
        QCoro::waitFor(m_flow->run(paths));
    }

private Q_SLOTS:
    // Sends Qt's standard locations to test folders before anything is stored there.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        preferencesService().setPrependDate(true);
        // The journal is open before the flow exists, so the changes of the test are recorded for
        // undo.
        JournalStepRecorder::instance().open(m_journal.filePath(QStringLiteral("undo")));
        m_folder = std::make_unique<DateFlowFixture>();
        m_prompts = std::make_unique<ShiftPrompts>(&m_folder->window);
        m_flow = std::make_unique<DateShiftFlow>(m_folder->state, *m_prompts);
    }

    void cleanup()
    {
        // Torn down from the user to the used: flow, prompts, folder.
        m_flow.reset();
        m_prompts.reset();
        m_folder.reset();
        // The recorder is one shared instance, so it leaves this journal before the folder under
        // it is deleted; init opens it again.
        JournalStepRecorder::instance().open(QString());
        QDir(m_journal.path()).removeRecursively();
    }

    void shiftsTheBatchAsOneUndoStep()
    {
        m_folder->jpeg(QStringLiteral("a.jpg"), QStringLiteral("2019:07:04 09:58:00"));
        m_folder->jpeg(QStringLiteral("2019-07-04 - b.jpg"), QStringLiteral("2019:07:04 23:30:00"));
        m_folder->jpeg(QStringLiteral("c.jpg"));
        const QByteArray before = FixtureFiles::read(m_folder->path(QStringLiteral("a.jpg")));
        // 3720 seconds are 1 h 2 min: 09:58 becomes 11:00, and 23:30 becomes 00:32 on the next
        // day.
        m_prompts->choose = [](DateShiftState &state) { state.setOffset(3720); };

        run({QStringLiteral("a.jpg"), QStringLiteral("2019-07-04 - b.jpg"), QStringLiteral("c.jpg")});

        QCOMPARE(m_prompts->summary, QStringLiteral("2 files will be shifted by +01:02:00, "
                                                    "1 left alone"));
        QCOMPARE(m_prompts->applyLabel, QStringLiteral("Apply (2)"));
        QCOMPARE(m_prompts->rows.size(), 3);
        // Listing order: the dated name first.
        QCOMPARE(m_prompts->rows[0].name, QStringLiteral("2019-07-04 - b.jpg"));
        QCOMPARE(m_prompts->rows[0].oldDate, QStringLiteral("2019-07-04 23:30:00"));
        // Only the start is compared, because the zone text after the time depends on the machine.
        QVERIFY2(m_prompts->rows[0].newDate.startsWith(QStringLiteral("2019-07-05 00:32:00")),
                 qPrintable(m_prompts->rows[0].newDate));
        QCOMPARE(m_prompts->rows[0].newName, QStringLiteral("2019-07-05 - b.jpg"));
        // "a.jpg" has no date prefix, so its shift changes no name and the cell stays empty.
        QCOMPARE(m_prompts->rows[1].newName, QString());
        // For a file that is left alone the name column carries the reason instead.
        QCOMPARE(m_prompts->rows[2].newName, QStringLiteral("left alone: no EXIF date"));
        QVERIFY(m_prompts->rows[2].problem);

        QCOMPARE(m_prompts->notifications,
                 QStringList{QStringLiteral("Shifted 2 files by +01:02:00, 1 left alone")});
        QCOMPARE(exifDate(m_folder->path(QStringLiteral("a.jpg"))),
                 QStringLiteral("2019-07-04 11:00:00"));
        QCOMPARE(exifDate(m_folder->path(QStringLiteral("2019-07-05 - b.jpg"))),
                 QStringLiteral("2019-07-05 00:32:00"));
        // The selection follows the shifted files to their new names and drops "c.jpg". It is
        // sorted because its order is not under test.
        QStringList selection = m_folder->selection();
        selection.sort();
        QCOMPARE(selection, (QStringList{m_folder->path(QStringLiteral("2019-07-05 - b.jpg")),
                                         m_folder->path(QStringLiteral("a.jpg"))}));

        // One undo has to bring back both files, the name as well as the content, down to the
        // byte.
        const JournalOutcome undone =
            UndoRunner(JournalStepRecorder::instance().journal()).undoLast();
        QCOMPARE(undone.files, 2);
        QCOMPARE(m_folder->names(),
                 (QStringList{"2019-07-04 - b.jpg", "a.jpg", "c.jpg"}));
        QCOMPARE(FixtureFiles::read(m_folder->path(QStringLiteral("a.jpg"))), before);
    }

    // A valid offset is set, so the answer alone keeps the file from changing.
    void cancelChangesNothing()
    {
        const QString a = m_folder->jpeg(QStringLiteral("a.jpg"), QStringLiteral("2019:07:04 09:58:00"));
        const QByteArray before = FixtureFiles::read(a);
        m_prompts->choose = [](DateShiftState &state) { state.setOffset(3600); };
        m_prompts->answer = false;
        run({QStringLiteral("a.jpg")});
        QCOMPARE(FixtureFiles::read(a), before);
        QVERIFY(m_prompts->notifications.isEmpty());
    }

    // "This photo was taken at" for one photo: the offset follows from it, and
    // from the zone the true time is read in.
    void takenAtGivesTheOffset()
    {
        const QString a = m_folder->jpeg(QStringLiteral("a.jpg"), QStringLiteral("2019:07:04 09:58:00"));
        qint64 seconds = 0;
        m_prompts->choose = [&seconds](DateShiftState &state) {
            // A failed check returns from this lambda only, not from the test; seconds then stays
            // 0 and the comparison below fails as well.
            QVERIFY(state.offersTakenAt());
            // 11:00 less the camera's 09:58 is 1 h 2 min, or 3720 seconds.
            state.setTakenAt(QDateTime(QDate(2019, 7, 4), QTime(11, 0)));
            seconds = state.seconds();
        };
        run({QStringLiteral("a.jpg")});
        QCOMPARE(seconds, qint64(3720));
        QCOMPARE(exifDate(a), QStringLiteral("2019-07-04 11:00:00"));
    }

    // The dialog shows the state and hands its edits on.
    void dialogFollowsItsState()
    {
        const QString a = m_folder->jpeg(QStringLiteral("a.jpg"), QStringLiteral("2019:07:04 09:58:00"));
        // The shift state is built from the listed files, so the listing comes first.
        m_folder->list();
        DateShiftState state(m_folder->state.files());
        QCoro::waitFor(state.load());
        DateShiftDialog dialog(state, &m_folder->window);
        QCOMPARE(dialog.applyButton()->isEnabled(), false); // no offset yet
        dialog.hoursBox()->setValue(2);
        // The new hours make the state compute its rows again; the table is read after that.
        QCoro::waitFor(settled(state));
        QCOMPARE(state.seconds(), qint64(7200));
        QCOMPARE(dialog.table()->rowCount(), 1);
        // Column 2 is the new date: 09:58 plus two hours.
        QVERIFY2(dialog.table()->item(0, 2)->text().startsWith(QStringLiteral("2019-07-04 11:58:00")),
                 qPrintable(dialog.table()->item(0, 2)->text()));
        QCOMPARE(dialog.applyButton()->text(), QStringLiteral("Apply (1)"));
        QVERIFY(dialog.applyButton()->isEnabled());
        // The system zone is named with the offset it has on the new date.
        const int system = CaptureTime::systemOffsetAt(QDate(2019, 7, 4), QTime(11, 58));
        // The expected offset is computed, not written out, since this test does not fix the
        // machine's zone.
        QCOMPARE(dialog.zoneBox()->currentText(),
                 QStringLiteral("System (UTC%1 on that date)").arg(CaptureTime::offsetText(system)));
        // findData gives -1 for a missing zone, and 0 would be the first entry.
        const int tokyo = dialog.zoneBox()->findData(QStringLiteral("Asia/Tokyo"));
        QVERIFY(tokyo > 0);
        dialog.zoneBox()->setCurrentIndex(tokyo);
        QCoro::waitFor(settled(state));
        QVERIFY2(dialog.table()->item(0, 2)->text().endsWith(QStringLiteral("(UTC+09:00)")),
                 qPrintable(dialog.table()->item(0, 2)->text()));
        // Controls directly in the dialog that take focus need an accessible name or a text of
        // their own for screen readers. Line edits and scroll areas are exempt. isVisibleTo also
        // works here, where the dialog is never shown.
        for (QWidget *child : dialog.findChildren<QWidget *>()) {
            if (child->focusPolicy() != Qt::NoFocus && child->isVisibleTo(&dialog)
                && !child->inherits("QLineEdit") && !child->inherits("QAbstractScrollArea")
                && child->parent() == &dialog)
                QVERIFY2(!child->accessibleName().isEmpty() || !child->property("text").toString().isEmpty(),
                         child->metaObject()->className());
        }
        // The photo only has to exist in the folder; its path is not needed.
        Q_UNUSED(a);
    }
};

} // namespace tarvik_tests::date_shift_flow_test

// The last test builds a real dialog, so this suite needs the main with widgets.
TARVIK_TEST_MAIN(tarvik_tests::date_shift_flow_test::DateShiftFlowTest)
#include "date_shift_flow_test.moc"
