// The date assignment flow on a real folder: the "Apply Date" confirmation's lines,
// what applying renames and dates, the selection afterwards, and the failures that
// become one notification.

#include "date_flow_fixture.h"
#include "screens/date_assignment_flow.h"
#include "services/metadata/exif_service.h"
#include "services/platform/preferences_service.h"
#include "support/test_main.h"
#include "views/batch_progress_dialog.h"
#include "views/date_assignment_confirm_dialog.h"

#include <QCoroTimer>
#include <QFileInfo>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTimer>

#include <memory>

namespace tarvik_tests::date_assignment_flow_test {

using namespace tarvik;

namespace {

// What the confirmation showed, read from the real dialog built from the previews.
struct Shown
{
    QString warning;
    QString summary;
    // Stays -1 until the asker runs. A real table has zero or more rows, so -1 tells "no dialog
    // was built" from "a dialog with no rows".
    int rows = -1;
    QString apply;
    bool applyEnabled = false;
    // The third column of the table, row by row. The asker appends to it, so it has to be empty
    // before a run; init() resets the whole struct.
    QStringList newNames;
};

// Answers the dialog once it is open: clicks the button `pick` returns, or closes
// the dialog's window from under it when `pick` is empty.
void answerWhenShown(QWidget *parent,
                     std::function<QPushButton *(DateAssignmentConfirmDialog *)> pick)
{
    // The dialog does not exist yet when this is called, so the timer looks for it every 10 ms and
    // arms itself again until it is a visible child of `parent`. With `parent` as the context
    // object, a pending shot is dropped when that widget is destroyed.
    QTimer::singleShot(10, parent, [parent, pick] {
        auto *dialog = parent->findChild<DateAssignmentConfirmDialog *>();
        if (!dialog || !dialog->isVisible()) {
            answerWhenShown(parent, pick);
            return;
        }
        // An empty std::function is the case "window closed": deleting the dialog destroys it
        // while the flow still waits for its answer.
        if (pick)
            pick(dialog)->click();
        else
            delete dialog;
    });
}

} // namespace

// Each test fills a fresh folder, calls list() so the flow can find the files, starts the flow
// with run(), and then compares the folder's names, selection, notifications and number of
// listings. By default the question is answered by the asker from useAsker(); some tests put in
// their own.
class DateAssignmentFlowTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<DateFlowFixture> m_folder;
    // Declared after m_folder because it is built on the fixture's state and prompts. Members are
    // destroyed in reverse order, so the flow goes before what it works on.
    std::unique_ptr<DateAssignmentFlow> m_flow;
    Shown m_shown;
    bool m_answer = true;

    // Puts a coroutine in place of the question. It builds the real dialog from the flow's
    // previews without showing it, copies its texts into m_shown and answers at once, so no button
    // has to be clicked.
    void useAsker()
    {
        m_folder->prompts.setDateAssignmentAsker(
            [this](QList<DateSyncPreview> previews) -> QCoro::Task<bool> {
            DateAssignmentConfirmDialog dialog(previews);
            m_shown.warning = dialog.warningText();
            m_shown.summary = dialog.summaryText();
            m_shown.rows = dialog.table()->rowCount();
            m_shown.apply = dialog.applyButton()->text();
            m_shown.applyEnabled = dialog.applyButton()->isEnabled();
            for (int row = 0; row < dialog.table()->rowCount(); ++row)
                m_shown.newNames.append(dialog.table()->item(row, 2)->text());
            // A user could not click a disabled Apply button, so the answer is false whenever it
            // is disabled, even with m_answer set. The row showing "Apply (0)" therefore leaves
            // the folder as it was.
            co_return m_answer && m_shown.applyEnabled;
        });
    }

    // Turns plain names into full paths in the fixture's folder and passes them on in the given
    // order. Without a `timestamp` the files get the bucket's default date and time.
    void run(const DateBucket &bucket, const QStringList &names,
             std::optional<QDateTime> timestamp = std::nullopt)
    {
        QStringList paths;
        for (const QString &name : names)
            paths.append(m_folder->path(name));
        // Runs an event loop until the coroutine has finished, so the caller can check the folder
        // on its next line. Timers fire during this wait, which answerWhenShown() and the progress
        // test depend on.
        QCoro::waitFor(m_flow->run(bucket, paths, timestamp));
    }

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        // The preference belongs to a service shared by all tests, and prependDateOff() switches
        // it off, so it is set again before each one.
        preferencesService().setPrependDate(true);
        m_folder = std::make_unique<DateFlowFixture>();
        m_flow = std::make_unique<DateAssignmentFlow>(m_folder->state, m_folder->prompts);
        m_shown = {};
        m_answer = true;
        useAsker();
    }

    void cleanup()
    {
        // The flow is released before the fixture it refers to. After screenGoneWhileAsking() the
        // pointer is already null and this does nothing.
        m_flow.reset();
        m_folder.reset();
    }

    void confirmation_data()
    {
        QTest::addColumn<QStringList>("present");
        // The names handed to the flow; files that are only in `present` are there to occupy a
        // name.
        QTest::addColumn<QStringList>("dropped");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QStringList>("newNames");
        QTest::addColumn<QString>("apply");
        QTest::addColumn<QStringList>("afterwards"); // names added to `present`, minus renamed

        // c.jpg would become "2019 - c.jpg", which already exists, so its row reads CONFLICT and
        // it keeps its name. That leaves 3 - 1 = 2 for both the summary and the button.
        QTest::newRow("three files, one conflicting")
            << QStringList{"a.jpg", "b.pdf", "c.jpg", "2019 - c.jpg"}
            << QStringList{"a.jpg", "b.pdf", "c.jpg"} << "1 file skipped due to naming conflicts"
            << "2 files will be renamed:"
            << QStringList{"2019 - a.jpg", "2019 - b.pdf", "CONFLICT"} << "Apply (2)"
            << QStringList{"2019 - a.jpg", "2019 - b.pdf", "2019 - c.jpg", "c.jpg"};
        QTest::newRow("the only file's new name is taken")
            << QStringList{"a.jpg", "2019 - a.jpg"} << QStringList{"a.jpg"}
            << "1 file skipped due to naming conflicts" << "0 files will be renamed:"
            << QStringList{"CONFLICT"} << "Apply (0)" << QStringList{"2019 - a.jpg", "a.jpg"};
        // The new name equals the current one. The file must not count as a conflict with itself,
        // and it is still applied because its date is set even when no rename is needed.
        QTest::newRow("same prefix already: name unchanged, still counted")
            << QStringList{"2019 - x.jpg"} << QStringList{"2019 - x.jpg"} << ""
            << "1 file will be renamed:" << QStringList{"2019 - x.jpg"} << "Apply (1)"
            << QStringList{"2019 - x.jpg"};
        // The trailing slash only tells confirmation() to create a folder; the name on disk and in
        // `dropped` is "Trip".
        QTest::newRow("a folder row is dated like a file")
            << QStringList{"Trip/"} << QStringList{"Trip"} << "" << "1 file will be renamed:"
            << QStringList{"2019 - Trip"} << "Apply (1)" << QStringList{"2019 - Trip"};
    }

    void confirmation()
    {
        QFETCH(QStringList, present);
        QFETCH(QStringList, dropped);
        QFETCH(QString, warning);
        QFETCH(QString, summary);
        QFETCH(QStringList, newNames);
        QFETCH(QString, apply);
        QFETCH(QStringList, afterwards);

        // The name's ending decides what is created: "Trip/" makes a folder called "Trip", ".jpg"
        // makes a JPEG through the fixture, and other names make a text file.
        for (const QString &name : present) {
            if (name.endsWith(QLatin1Char('/')))
                QVERIFY(QDir(m_folder->dir.path()).mkdir(name.chopped(1)));
            else if (name.endsWith(QLatin1String(".jpg")))
                QVERIFY(!m_folder->jpeg(name).isEmpty());
            else
                m_folder->text(name);
        }
        // Has to follow the creation of the files, because the flow ignores paths that are not in
        // the current listing.
        m_folder->list();
        run(DateBucket(2019), dropped);

        QCOMPARE(m_shown.warning, warning);
        QCOMPARE(m_shown.summary, summary);
        QCOMPARE(m_shown.rows, int(dropped.size()));
        QCOMPARE(m_shown.newNames, newNames);
        QCOMPARE(m_shown.apply, apply);
        // The button is enabled exactly when at least one file can be applied, so the expected
        // state follows from its text.
        QCOMPARE(m_shown.applyEnabled, apply != QLatin1String("Apply (0)"));
        QCOMPARE(m_folder->names(), afterwards);
        QVERIFY(m_folder->notifications().isEmpty());
    }

    void appliesAndSelectsRenamed()
    {
        m_folder->jpeg(QStringLiteral("a.jpg"));
        m_folder->text(QStringLiteral("b.pdf"));
        m_folder->jpeg(QStringLiteral("c.jpg"));
        m_folder->jpeg(QStringLiteral("2019-07 - c.jpg"));
        m_folder->list();
        // Taken after the test's own list(), so the later check for one more proves that the flow
        // lists the folder once for the whole batch and not once per file.
        const int listed = m_folder->listings;

        // The order differs from the listing on purpose: the selection checked below must follow
        // the listing. c.jpg is a conflict because "2019-07 - c.jpg" exists, so it is neither
        // renamed nor selected.
        run(DateBucket(2019, 7), {"c.jpg", "a.jpg", "b.pdf"});

        QCOMPARE(m_folder->listings, listed + 1);
        // Exactly the two renamed files, in listing order, under their new names.
        QCOMPARE(m_folder->selection(),
                 (QStringList{m_folder->path("2019-07 - a.jpg"), m_folder->path("2019-07 - b.pdf")}));
        // For a month this is the 15th at 14:00, so the EXIF text expected below is "2019:07:15
        // 14:00:00".
        const QDateTime expected = DateBucket(2019, 7).defaultDateTime();
        const FileItem *a = m_folder->item(QStringLiteral("2019-07 - a.jpg"));
        QVERIFY(a);
        QCOMPARE(a->modified(), expected);
        QCOMPARE(ExifService::readDateTimeOriginalNow(a->path()), expected);
        // Looks at the tag's raw text as well, so the stored format is checked and not only what
        // ExifService reads back.
        QCOMPARE(ExifTestFiles::tags(a->path()).value(QStringLiteral("ExifIFD:DateTimeOriginal")).toString(),
                 expected.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")));
        // For the PDF only the modification time is compared; the EXIF checks are made on the
        // photo.
        QCOMPARE(m_folder->item(QStringLiteral("2019-07 - b.pdf"))->modified(), expected);
        QVERIFY(m_folder->notifications().isEmpty());
    }

    void cancelChangesNothing()
    {
        m_folder->jpeg(QStringLiteral("a.jpg"));
        m_folder->list();
        const QDateTime before = m_folder->state.files().first().modified();
        m_answer = false;
        run(DateBucket(2019), {"a.jpg"});
        QCOMPARE(m_folder->names(), QStringList{"a.jpg"});
        QCOMPARE(QFileInfo(m_folder->path("a.jpg")).lastModified(), before);
        // The one listing is the test's own list() call; a cancelled flow must not list again.
        QCOMPARE(m_folder->listings, 1);
    }

    // With no listed file left among the paths, the flow ends before it asks, so the asker never
    // touches m_shown.rows and the folder is not listed again.
    void pathsNotListedDoNothing()
    {
        m_folder->jpeg(QStringLiteral("a.jpg"));
        m_folder->list();
        m_shown.rows = -1;
        run(DateBucket(2019), {"elsewhere.jpg"});
        QCOMPARE(m_shown.rows, -1); // no confirmation
        QCOMPARE(m_folder->listings, 1);
    }

    void exactTimestampFromDetailButton()
    {
        m_folder->jpeg(QStringLiteral("IMG_1.jpg"));
        m_folder->list();
        const QDateTime taken(QDate(2021, 8, 15), QTime(9, 30, 5));
        // The bucket supplies the name's prefix, while `taken` supplies the date to write. Without
        // it the file would get the day bucket's default of 14:00 in place of 09:30:05.
        run(DateBucket(2021, 8, 15), {"IMG_1.jpg"}, taken);

        const FileItem *item = m_folder->item(QStringLiteral("2021-08-15 - IMG_1.jpg"));
        QVERIFY(item);
        QCOMPARE(item->modified(), taken);
        QCOMPARE(ExifService::readDateTimeOriginalNow(item->path()), taken);
        QCOMPARE(m_folder->selection(), QStringList{item->path()});
    }

    void prependDateOff()
    {
        // Runs after init(), so it overrides the value set there. With the prefix off the name
        // stays as it is, but the file is still dated, here to 2018-03-15 14:00, and selected.
        preferencesService().setPrependDate(false);
        m_folder->jpeg(QStringLiteral("IMG_1.jpg"));
        m_folder->list();
        run(DateBucket(2018, 3), {"IMG_1.jpg"});

        QCOMPARE(m_shown.newNames, QStringList{"IMG_1.jpg"});
        QCOMPARE(m_folder->names(), QStringList{"IMG_1.jpg"});
        QCOMPARE(m_folder->item(QStringLiteral("IMG_1.jpg"))->modified(),
                 DateBucket(2018, 3).defaultDateTime());
        QCOMPARE(m_folder->selection(), QStringList{m_folder->path("IMG_1.jpg")});
    }

    void twoFilesOntoOneNewName()
    {
        // Both previews are free; the second file finds the name taken by the first.
        m_folder->jpeg(QStringLiteral("2018 - a.jpg"));
        m_folder->jpeg(QStringLiteral("a.jpg"));
        m_folder->list();
        // An old date prefix is replaced, not added to, so both files aim at "2019 - a.jpg".
        // Although a.jpg is passed first, it is the one that fails: the files are handled in
        // listing order, where "2018 - a.jpg" comes first.
        run(DateBucket(2019), {"a.jpg", "2018 - a.jpg"});

        QCOMPARE(m_shown.apply, QStringLiteral("Apply (2)"));
        QCOMPARE(m_folder->names(), (QStringList{"2019 - a.jpg", "a.jpg"}));
        QCOMPARE(m_folder->notifications(),
                 QStringList{"1 error: a.jpg: File already exists: 2019 - a.jpg"});
        QCOMPARE(m_folder->durations(), QList<int>{10000});
        QCOMPARE(m_folder->selection(), QStringList{m_folder->path("2019 - a.jpg")});
    }

    void filesVanishedMeanwhile()
    {
        m_folder->jpeg(QStringLiteral("a.jpg"));
        m_folder->jpeg(QStringLiteral("b.jpg"));
        m_folder->jpeg(QStringLiteral("c.jpg"));
        m_folder->list();
        m_folder->prompts.setDateAssignmentAsker(
            [this](QList<DateSyncPreview>) -> QCoro::Task<bool> {
            // The files go away after the previews were made and before the answer, so the
            // failures only show up while applying. b.jpg must still be renamed, and both failures
            // share one notification.
            QFile::remove(m_folder->path("a.jpg"));
            QFile::remove(m_folder->path("c.jpg"));
            co_return true;
        });
        run(DateBucket(2019), {"a.jpg", "b.jpg", "c.jpg"});

        QCOMPARE(m_folder->names(), QStringList{"2019 - b.jpg"});
        QCOMPARE(m_folder->notifications().size(), 1);
        QVERIFY2(m_folder->notifications().first().startsWith(QLatin1String("2 errors: ")),
                 qPrintable(m_folder->notifications().first()));
        QCOMPARE(m_folder->selection(), QStringList{m_folder->path("2019 - b.jpg")});
    }

    // A photo whose EXIF cannot be rewritten is not counted as dated.
    void readOnlyPhotoIsAnError()
    {
        const QString locked = m_folder->jpeg(QStringLiteral("2019 - locked.jpg"));
        m_folder->jpeg(QStringLiteral("open.jpg"));
        // The file already carries the "2019 - " prefix, so its name does not change and the
        // failure comes from writing its EXIF dates. It keeps its name but is left out of the
        // selection.
        QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ReadGroup));
        m_folder->list();
        run(DateBucket(2019), {"2019 - locked.jpg", "open.jpg"});

        QCOMPARE(m_folder->names(), (QStringList{"2019 - locked.jpg", "2019 - open.jpg"}));
        QCOMPARE(m_folder->notifications(),
                 QStringList{"1 error: 2019 - locked.jpg: EXIF dates not written: The file is read-only"});
        QCOMPARE(m_folder->selection(), QStringList{m_folder->path("2019 - open.jpg")});
    }

    void largerBatchShowsProgress()
    {
        QStringList names;
        for (int i = 0; i < 5; ++i) {
            names.append(QStringLiteral("p%1.pdf").arg(i));
            m_folder->text(names.last());
        }
        m_folder->list();
        // -1 means that no progress dialog was ever seen. The largest maximum seen is kept, so the
        // dialog's later state cannot hide the 5.
        int seenAt = -1;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            if (auto *progress = m_folder->window.findChild<BatchProgressDialog *>())
                seenAt = std::max(seenAt, progress->maximum());
        });
        // A zero interval fires on each pass of the event loop, so the dialog is caught even if it
        // is open only briefly during run().
        watch.start(0);
        run(DateBucket(2020), names);
        watch.stop();

        QCOMPARE(seenAt, 5);
        QVERIFY(!m_folder->window.findChild<BatchProgressDialog *>());
        QCOMPARE(m_folder->selection().size(), 5);
    }

    void screenGoneWhileAsking()
    {
        m_folder->jpeg(QStringLiteral("a.jpg"));
        m_folder->list();
        // Ownership leaves m_flow because the asker below deletes the flow; otherwise cleanup()
        // would delete it a second time.
        DateAssignmentFlow *flow = m_flow.release();
        m_folder->prompts.setDateAssignmentAsker(
            [flow](QList<DateSyncPreview>) -> QCoro::Task<bool> {
            flow->deleteLater();
            // The sleep lets the event loop carry out the deferred delete, so the flow is gone
            // when the answer true arrives. It must then neither rename nor list.
            co_await QCoro::sleepFor(std::chrono::milliseconds(20));
            co_return true;
        });
        // Called on the raw pointer because run() goes through m_flow, which is null by now.
        QCoro::waitFor(flow->run(DateBucket(2019), {m_folder->path("a.jpg")}));
        QCOMPARE(m_folder->names(), QStringList{"a.jpg"});
        QCOMPARE(m_folder->listings, 1);
    }

    void realDialog_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("afterwards");
        QTest::newRow("Apply") << "apply" << QStringList{"2019 - a.jpg"};
        QTest::newRow("Cancel") << "cancel" << QStringList{"a.jpg"};
        QTest::newRow("window closed under it") << "" << QStringList{"a.jpg"};
    }

    void realDialog()
    {
        QFETCH(QString, answer);
        QFETCH(QStringList, afterwards);
        // An empty asker brings back the real dialog, opened under the fixture's window, where
        // answerWhenShown() looks for it.
        m_folder->prompts.setDateAssignmentAsker({});
        m_folder->jpeg(QStringLiteral("a.jpg"));
        m_folder->list();
        m_folder->window.show();

        // Stays empty for the answer "", which makes answerWhenShown() delete the dialog. That has
        // to count as a cancel.
        std::function<QPushButton *(DateAssignmentConfirmDialog *)> pick;
        if (answer == QLatin1String("apply"))
            pick = [](DateAssignmentConfirmDialog *d) { return d->applyButton(); };
        else if (answer == QLatin1String("cancel"))
            pick = [](DateAssignmentConfirmDialog *d) { return d->cancelButton(); };
        // Must be set up before run(), which does not return until the dialog has been answered.
        answerWhenShown(&m_folder->window, pick);
        run(DateBucket(2019), {"a.jpg"});

        QCOMPARE(m_folder->names(), afterwards);
        // Retried while events are processed, since the dialog may be destroyed only after the
        // flow has finished.
        QTRY_VERIFY(!m_folder->window.findChild<DateAssignmentConfirmDialog *>());
    }
};

} // namespace tarvik_tests::date_assignment_flow_test

TARVIK_TEST_MAIN(tarvik_tests::date_assignment_flow_test::DateAssignmentFlowTest)
#include "date_assignment_flow_test.moc"
