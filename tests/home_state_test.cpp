// The home screen's state and its flows without a single widget (the test runs
// without a GUI application): navigation, the debounced refresh, and a date flow and
// the file actions asking a fake instead of dialogs.

#include "exif_test_files.h"
#include "screens/change_slot.h"
#include "screens/date_assignment_flow.h"
#include "screens/file_actions.h"
#include "screens/home_state.h"
#include "screens/undo_flow.h"
#include "screens/user_prompts.h"
#include "services/operations/file_service.h"
#include "services/platform/host_calls.h"
#include "services/platform/preferences_service.h"
#include "services/writes/journal_step_recorder.h"
#include "services/writes/undo_runner.h"
#include "support/held_listings.h"
#include "support/host_fixture.h"
#include "support/test_main.h"

#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace tarvik_tests::home_state_test {

using namespace tarvik;

namespace {

// Answers every question at once and records what the flows said and showed.
class FakePrompts : public UserPrompts
{
public:
    // Writes into a list owned by the fake, not by itself, so the steps can still be read after
    // the flow has destroyed its progress object.
    struct Progress : BatchProgress
    {
        explicit Progress(QList<int> *seen) : m_seen(seen) {}
        // Takes a running total rather than an increment: a batch of four files leaves 1, 2, 3, 4
        // in the list.
        void setDone(int files) override { m_seen->append(files); }
        QList<int> *m_seen;
    };

    // Both lists grow together, so the same index in notices and kinds describes one notice.
    void notify(const QString &text, Notice notice) override
    {
        notices.append(text);
        kinds.append(notice);
    }
    // Records how many previews the question covered, so one entry per question: a single question
    // about four files leaves a list holding just 4. There is nothing to await, so the answer is
    // ready as soon as the flow asks.
    QCoro::Task<bool> confirmDateAssignment(const QList<DateSyncPreview> &previews) override
    {
        asked.append(int(previews.size()));
        co_return answer;
    }
    // This question and the location one share the same answer but leave no entry in asked, so a
    // test cannot tell from that list whether they were put.
    QCoro::Task<bool> confirmFileDateCopy(const FileDateCopyPlan &) override { co_return answer; }
    QCoro::Task<bool> confirmLocationAssignment(const LocationBucket &,
                                                const QList<LocationSyncPreview> &) override
    {
        co_return answer;
    }
    // The progress object points at progressSteps, so the fake has to outlive it. Creating one is
    // recorded as well, which lets a test see that a refused batch opened no progress.
    std::unique_ptr<BatchProgress> dateProgress(const DateBucket &, int files) override
    {
        progressTotals.append(files);
        return std::make_unique<Progress>(&progressSteps);
    }
    // Uses the same two lists as the date progress; a test that runs both kinds of batch would
    // find their entries mixed in call order.
    std::unique_ptr<BatchProgress> exifProgress(int files) override
    {
        progressTotals.append(files);
        return std::make_unique<Progress>(&progressSteps);
    }

    bool answer = true;
    QList<int> asked;
    QStringList notices;
    QList<Notice> kinds;
    QList<int> progressTotals;
    QList<int> progressSteps;
};

} // namespace

// Each test function, and each data row, gets a fresh folder, state and fake from init, while the
// host fixture is created once for the whole class. Tests build their flows on the stack around
// the shared state and fake, then check three places: the state, the fake's records and the files
// on disk.
class HomeStateTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<HostFixture> m_host;
    // Declared before the state, so member destruction, which runs in reverse order, also ends the
    // state before its folder disappears.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<HomeState> m_state;
    FakePrompts m_prompts;

    // Creates or overwrites a file and gives its full path, or an empty string when opening or
    // writing fails. The name may lead into a subfolder, such as "big/1.txt", but that subfolder
    // must exist already, since opening a file creates no folders. The file is closed on return,
    // so its content is on disk before the caller lists it.
    QString touch(const QString &name, const QByteArray &content = "x")
    {
        const QString path = m_dir->filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            return {};
        return path;
    }
    // Runs the event loop until the navigation has finished, so the caller can check the result at
    // once. Tests that need a listing still under way call navigateTo themselves and keep the
    // task.
    void navigate(const QString &path, bool silent = false)
    {
        QCoro::waitFor(m_state->navigateTo(path, silent));
    }
    // Reads the disk and not the state, so it shows what really happened to the files. Sorting by
    // name gives a fixed order to compare whole lists against.
    QStringList names() const
    {
        return QDir(m_dir->path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                                            QDir::Name);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Has to come before anything looks up a standard path: from here on those lookups give
        // test locations instead of the user's own settings and data.
        QStandardPaths::setTestModeEnabled(true);
        m_host = std::make_unique<HostFixture>();
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // Stored preferences outlast a single test, so the folder left by the previous one is
        // cleared before the new state is created.
        preferencesService().setLastFolder(std::nullopt);
        // The expected names in the date tests, such as "2019 - a.txt", depend on this setting.
        preferencesService().setPrependDate(true);
        m_state = std::make_unique<HomeState>();
        // Assigning a new fake empties all its records and sets the answer back to true after a
        // row that refused. The object stays at the same address.
        m_prompts = FakePrompts();
    }

    void cleanup()
    {
        // The state goes first, so it no longer exists when its folder is deleted from disk.
        m_state.reset();
        m_dir.reset();
    }

    void navigationAndItsFailures()
    {
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("sub")));
        const QString a = touch(QStringLiteral("a.txt"));
        QSignalSpy changed(m_state.get(), &HomeState::currentPathChanged);
        QSignalSpy failed(m_state.get(), &HomeState::listingFailed);
        navigate(m_dir->path());
        QCOMPARE(m_state->currentPath(), m_dir->path());
        // Folders count as entries too: "sub" and "a.txt" make 2.
        QCOMPARE(m_state->files().size(), 2);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(preferencesService().lastFolder(), m_dir->path());

        // Repeats count once; the last one added is the detail file.
        m_state->setSelectedPaths({a, a});
        QCOMPARE(m_state->selectedPaths(), QStringList{a});
        QCOMPARE(m_state->detailFile()->path(), a);

        // A failed navigation keeps the folder and entries that were shown, but the selection is
        // cleared and the loading flag is down again.
        navigate(m_dir->filePath(QStringLiteral("missing")));
        QCOMPARE(m_state->currentPath(), m_dir->path());
        QCOMPARE(m_state->files().size(), 2);
        QVERIFY(m_state->selectedPaths().isEmpty());
        QVERIFY(!m_state->isLoading());
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.first().first().toString(), QStringLiteral("Directory does not exist"));
        navigate(m_dir->filePath(QStringLiteral("missing")), true);
        QCOMPARE(failed.size(), 1); // silent
        // Still the one signal from the successful navigation; neither failed attempt announced a
        // new path.
        QCOMPARE(changed.size(), 1);

        // The root has no parent, so going up must not start a listing. The count is taken after
        // the root has been listed, and the short wait gives a wrongly started listing time to
        // show up in it.
        navigate(QStringLiteral("/"));
        const int before = m_state->listingCount();
        m_state->goUp();
        QTest::qWait(50);
        QCOMPARE(m_state->listingCount(), before);
    }

    // A folder removed while it is shown is said, with the reason, rather than
    // shown as a folder without files.
    void folderRemovedWhileShownIsSaid()
    {
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("trip")));
        const QString folder = m_dir->filePath(QStringLiteral("trip"));
        QFile file(folder + QStringLiteral("/a.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        navigate(folder);
        QCOMPARE(m_state->files().size(), 1);
        // Created after the successful navigation, so it counts only failures that follow the
        // removal.
        QSignalSpy failed(m_state.get(), &HomeState::listingFailed);
        QVERIFY(QDir(folder).removeRecursively());
        m_state->refreshCurrentFolder();
        // The refresh gives back nothing to await, so the test polls for the signal.
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 10000);
        QCOMPARE(failed.first().first().toString(), QStringLiteral("Directory does not exist"));
    }

    // Three changes about 80 ms apart must lead to one listing, and the quiet time must run from
    // the last change. A delay counted from the first change would end at least 160 ms sooner
    // after the removal.
    void refreshIsDebounced()
    {
        const QString keep = touch(QStringLiteral("keep.txt"));
        const QString doomed = touch(QStringLiteral("doomed.txt"));
        navigate(m_dir->path());
        m_state->setSelectedPaths({keep, doomed});
        const int before = m_state->listingCount();

        touch(QStringLiteral("one.txt"));
        QTest::qWait(80);
        touch(QStringLiteral("two.txt"));
        QTest::qWait(80);
        QVERIFY(QFile::remove(doomed));
        QElapsedTimer sinceLast;
        // Started only once the last change has been made, so the time measured is the quiet time
        // after it.
        sinceLast.start();

        QTRY_COMPARE_WITH_TIMEOUT(m_state->listingCount(), before + 1, 5000);
        QVERIFY2(sinceLast.elapsed() >= 450, qPrintable(QString::number(sinceLast.elapsed())));
        // "keep.txt", "one.txt" and "two.txt" remain; the count was 2 before, with the deleted
        // file among them.
        QCOMPARE(m_state->files().size(), 3);
        // The deleted one left the selection.
        QCOMPARE(m_state->selectedPaths(), QStringList{keep});
        QCOMPARE(m_state->currentPath(), m_dir->path());
        // A second listing could still arrive after the first, so the count is checked again after
        // a further quiet period.
        QTest::qWait(800);
        QCOMPARE(m_state->listingCount(), before + 1);
    }

    // The flow asks the fake, reports its progress there and selects the renamed files
    // in the state; a refusal changes nothing.
    void dateFlowAsksThroughPrompts_data()
    {
        // Qt Test pairs this with the function of the same name without the suffix and runs that
        // once per row, with init and cleanup around each.
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("afterwards");
        QTest::newRow("applied")
            << true
            << QStringList{"2019 - a.txt", "2019 - b.txt", "2019 - c.txt", "2019 - d.txt"};
        QTest::newRow("refused") << false << QStringList{"a.txt", "b.txt", "c.txt", "d.txt"};
    }

    void dateFlowAsksThroughPrompts()
    {
        QFETCH(bool, answer);
        QFETCH(QStringList, afterwards);
        QStringList paths;
        for (const char *name : {"a.txt", "b.txt", "c.txt", "d.txt"})
            paths.append(touch(QString::fromLatin1(name)));
        navigate(m_dir->path());
        m_prompts.answer = answer;
        DateAssignmentFlow flow(*m_state, m_prompts);
        QCoro::waitFor(flow.run(DateBucket(2019), paths));

        // Holds in both rows: the question is put once for the whole batch, whatever the answer,
        // and covers all four files.
        QCOMPARE(m_prompts.asked, QList<int>{4});
        QCOMPARE(names(), afterwards);
        // A batch without errors stays silent, and so does a refusal.
        QVERIFY(m_prompts.notices.isEmpty());
        if (answer) {
            QCOMPARE(m_prompts.progressTotals, QList<int>{4});
            QCOMPARE(m_prompts.progressSteps, (QList<int>{1, 2, 3, 4}));
            QCOMPARE(m_state->selectedPaths().size(), 4);
            // The selection holds the new paths, not those passed to the flow: "a.txt" is selected
            // as "2019 - a.txt".
            QCOMPARE(m_state->selectedPaths().first(), m_dir->filePath(afterwards.first()));
        } else {
            QVERIFY(m_prompts.progressTotals.isEmpty());
        }
    }

    // An older listing that finishes last never wins: the newest navigation's folder
    // is shown and stored, with its own selection.
    void olderListingsAreDropped_data()
    {
        QTest::addColumn<QString>("first");
        QTest::newRow("two navigations") << "navigation";
        QTest::newRow("a flow's re-listing, then a navigation") << "relist";
        QTest::newRow("a refresh after a change on disk, then a navigation") << "refresh";
    }

    // The listing of "big" is held back until "parent" is shown and has a selection, then let go
    // so that it finishes last. Were its result applied, the state would show two files instead of
    // one and lose the selection.
    void olderListingsAreDropped()
    {
        QFETCH(QString, first);
        QDir root(m_dir->path());
        QVERIFY(root.mkdir(QStringLiteral("big")));
        QVERIFY(root.mkdir(QStringLiteral("parent")));
        const QString big = root.filePath(QStringLiteral("big"));
        const QString parent = root.filePath(QStringLiteral("parent"));
        touch(QStringLiteral("big/1.txt"));
        touch(QStringLiteral("big/2.txt"));
        const QString only = touch(QStringLiteral("parent/only.txt"));
        HeldListings held;
        // The lister refers to the local held, so held has to outlive every listing started here;
        // waiting for the finished count further down sees to that.
        m_state->setLister([&held](QString path) { return held.list(path); });
        held.release(parent);
        // A re-listing or refresh needs "big" to be the folder already shown. It is let through
        // once for that and then held again.
        if (first != QLatin1String("navigation")) {
            held.release(big);
            navigate(big);
            held.hold(big);
        }
        // Created after the preparation, so the single signal expected at the end is the one for
        // "parent".
        QSignalSpy shown(m_state.get(), &HomeState::currentPathChanged);

        // The big folder first, then the parent before the big one has listed.
        std::optional<QCoro::Task<>> older;
        if (first == QLatin1String("navigation"))
            older.emplace(m_state->navigateTo(big));
        else if (first == QLatin1String("relist"))
            older.emplace(m_state->relist({root.filePath(QStringLiteral("big/1.txt"))}));
        else
            m_state->refreshCurrentFolder();
        // The rows that showed "big" first have already listed it once, so the held listing is
        // their second.
        const int bigListings = first == QLatin1String("navigation") ? 1 : 2;
        // The older listing must really be under way before the newer navigation starts; otherwise
        // the two would not overlap.
        QTRY_COMPARE(held.started.value(big), bigListings);
        QCoro::waitFor(m_state->navigateTo(parent));
        m_state->setSelectedPaths({only});
        held.release(big);
        if (older)
            QCoro::waitFor(std::move(*older));
        QTRY_COMPARE(held.finished.value(big), bigListings);
        // Lets events already queued by the late listing run, so a wrongly applied result would be
        // visible to the checks.
        QTest::qWait(0);

        QCOMPARE(m_state->currentPath(), parent);
        QCOMPARE(m_state->files().size(), 1);
        QCOMPARE(m_state->selectedPaths(), QStringList{only});
        QCOMPARE(preferencesService().lastFolder(), parent);
        QCOMPARE(shown.size(), 1);
        QVERIFY(!m_state->isLoading());
    }

    // Up goes to the parent of the folder last asked for, even while that one
    // is still listing, and selects the folder it came from there; the listing
    // of the folder left, arriving later, is dropped.
    void upFromTheNewestFolder_data()
    {
        QTest::addColumn<bool>("listedFirst");
        QTest::newRow("after the folder has listed") << true;
        QTest::newRow("while the folder is still listing") << false;
    }

    // "old" is shown and "big" inside it is opened, then up is pressed either after or during the
    // listing of "big". Both rows must end in "old" with "big" selected.
    void upFromTheNewestFolder()
    {
        QFETCH(bool, listedFirst);
        QDir root(m_dir->path());
        QVERIFY(root.mkpath(QStringLiteral("old/big")));
        const QString old = root.filePath(QStringLiteral("old"));
        const QString big = root.filePath(QStringLiteral("old/big"));
        touch(QStringLiteral("old/big/1.txt"));
        touch(QStringLiteral("old/other.txt"));
        HeldListings held;
        m_state->setLister([&held](QString path) { return held.list(path); });
        held.release(old);
        // The parent of "old" may list as well. If up started from the folder still shown instead
        // of the one last asked for, it would land there and the path check would catch it.
        held.release(m_dir->path());
        navigate(old);
        if (listedFirst)
            held.release(big);

        std::optional<QCoro::Task<>> opening;
        opening.emplace(m_state->navigateTo(big));
        if (listedFirst)
            QCoro::waitFor(std::move(*opening));
        else
            QTRY_COMPARE(held.started.value(big), 1);
        QVERIFY(m_state->canGoUp());
        m_state->goUp();
        // While "big" is still listing, the path shown is "old" already, so this can pass at once.
        // In that row the wait for the selection is what shows that going up has completed.
        QTRY_COMPARE(m_state->currentPath(), std::optional<QString>(old));
        QTRY_COMPARE(m_state->selectedPaths(), QStringList{big});
        // Only now may the abandoned listing finish. It must change neither the folder nor the
        // selection, nor the stored last folder.
        if (!listedFirst) {
            held.release(big);
            QCoro::waitFor(std::move(*opening));
            QTest::qWait(0);
        }
        QCOMPARE(m_state->currentPath(), std::optional<QString>(old));
        QCOMPARE(m_state->selectedPaths(), QStringList{big});
        QCOMPARE(preferencesService().lastFolder(), std::optional<QString>(old));
        QVERIFY(!m_state->isLoading());
    }

    // Undo pressed while a date batch runs, and other changes asked for meanwhile:
    // each is refused with the reason, nothing joins the batch's step, and the
    // step is whole and still there to undo once the batch is done.
    void undoPressedDuringABatch()
    {
        QTemporaryDir data;
        // The recorder is one shared instance, so this test gives it a folder of its own. The
        // journal is fetched after this call, so that it is the one the batch writes to.
        JournalStepRecorder::instance().open(data.filePath(QStringLiteral("undo")));
        QStringList paths;
        for (const char *name : {"a.txt", "b.txt", "c.txt"})
            paths.append(touch(QString::fromLatin1(name)));
        const QString other = touch(QStringLiteral("other.txt"));
        navigate(m_dir->path());
        const std::shared_ptr<UndoJournal> journal = JournalStepRecorder::instance().journal();
        // Both flows, the file actions and the undo flow work on the same state and so meet at its
        // one change slot, which is what makes the later requests wait their turn.
        DateAssignmentFlow batch(*m_state, m_prompts);
        DateAssignmentFlow drop(*m_state, m_prompts);
        FileActions actions(*m_state, m_prompts);
        UndoFlow undo(*m_state, m_prompts, journal);
        // Entries are in name order, so "other.txt" comes after a, b and c; the next check guards
        // that assumption.
        FileItem otherItem = m_state->files().last();
        QCOMPARE(otherItem.path(), other);

        // The task starts running at once and returns here at its first suspension, with the slot
        // already taken. No events are processed until the first waitFor, so the batch cannot
        // finish before the other three requests have been made.
        QCoro::Task<> running = batch.run(DateBucket(2011, 3, 13), paths);
        QVERIFY(m_state->changeSlot().isTaken());
        QVERIFY(!undo.canUndo() && !undo.canRedo());
        QCOMPARE(undo.undoText(), QStringLiteral("Undo (not while \u201CApply Date\u201D runs)"));
        QCoro::Task<> undoing = undo.undo();
        QCoro::Task<> dropping = drop.run(DateBucket(1999), {other});
        QCoro::Task<> renaming = actions.rename(otherItem, QStringLiteral("renamed.txt"));
        QCoro::waitFor(std::move(running));
        QCoro::waitFor(std::move(undoing));
        QCoro::waitFor(std::move(dropping));
        QCoro::waitFor(std::move(renaming));

        const QString busy = QStringLiteral("Wait until \u201CApply Date\u201D has finished");
        // One notice each for the undo, the second date flow and the rename. The exact list also
        // shows that the batch itself reported nothing.
        QCOMPARE(m_prompts.notices, (QStringList{busy, busy, busy}));
        // "other.txt" keeps its name, so neither the 1999 date nor the rename reached it.
        QCOMPARE(names(), (QStringList{"2011-03-13 - a.txt", "2011-03-13 - b.txt",
                                       "2011-03-13 - c.txt", "other.txt"}));
        const std::vector<JournalStep> steps = journal->steps();
        QCOMPARE(steps.size(), size_t(1));
        QCOMPARE(steps.front().name, QStringLiteral("Apply Date to 3 files"));
        QVERIFY(!steps.front().undone);
        QCOMPARE(steps.front().fileCount(), 3);

        QVERIFY(!m_state->changeSlot().isTaken());
        // Polled, because the undo flow may learn of the finished step only after further events.
        QTRY_VERIFY(undo.canUndo());
        QCOMPARE(undo.undoText(), QStringLiteral("Undo Apply Date to 3 files"));
        QCoro::waitFor(undo.undo());
        QCOMPARE(m_prompts.notices.last(), QStringLiteral("Undone: Apply Date to 3 files"));
        QCOMPARE(names(), (QStringList{"a.txt", "b.txt", "c.txt", "other.txt"}));
        // The recorder outlives this test while its journal folder is deleted on return, so it is
        // given another path first.
        JournalStepRecorder::instance().open(QString());
    }

    // A batch in which one file fails says which file and why, and its undo
    // names only the files it changed.
    void aFailedFileIsNamedAndNotCounted()
    {
        QTemporaryDir data;
        JournalStepRecorder::instance().open(data.filePath(QStringLiteral("undo")));
        const QStringList paths{touch(QStringLiteral("a.txt")), touch(QStringLiteral("b.txt"))};
        navigate(m_dir->path());
        QVERIFY(QFile::remove(paths[1])); // gone after it was listed
        const std::shared_ptr<UndoJournal> journal = JournalStepRecorder::instance().journal();
        UndoFlow undo(*m_state, m_prompts, journal);
        DateAssignmentFlow batch(*m_state, m_prompts);
        QCoro::waitFor(batch.run(DateBucket(2011, 3, 13), paths));

        // One notice sums up the batch. Only its beginning is compared, since the reason that
        // follows is free to vary.
        QCOMPARE(m_prompts.notices.size(), 1);
        QVERIFY2(m_prompts.notices.first().startsWith(QStringLiteral("1 error: b.txt: ")),
                 qPrintable(m_prompts.notices.first()));
        QTRY_VERIFY(undo.canUndo());
        // Two paths went in and one file was changed, so the step's name must count 1 and not 2.
        QTRY_COMPARE(undo.undoText(), QStringLiteral("Undo Apply Date to 1 file"));
        JournalStepRecorder::instance().open(QString());
    }

    // A change made while a batch's step is open, but not by the batch (a call of
    // the program's own with no step), is a step of its own: the batch's step holds
    // exactly its files.
    void changeMeanwhileStaysOutOfTheBatchStep()
    {
        QTemporaryDir data;
        JournalStepRecorder::instance().open(data.filePath(QStringLiteral("undo")));
        QStringList paths;
        for (const char *name : {"a.txt", "b.txt", "c.txt"})
            paths.append(touch(QString::fromLatin1(name)));
        const QString other = touch(QStringLiteral("other.txt"));
        navigate(m_dir->path());
        DateAssignmentFlow batch(*m_state, m_prompts);

        QCoro::Task<> running = batch.run(DateBucket(2011, 3, 13), paths);
        QVERIFY(m_state->changeSlot().isTaken());
        // Calls the host directly, without asking the change slot, which is how it can run while
        // the batch holds it. The handle passed asks for a separate step.
        QCoro::Task<ChannelReply> renaming = HostCalls::renameFile(
            JournalStepHandle::ownStep(), other, m_dir->filePath(QStringLiteral("renamed.txt")));
        QVERIFY(QCoro::waitFor(std::move(renaming)).isSuccess());
        // Waiting for the rename also lets the batch move on. If the batch had ended by now, the
        // rename would not have fallen inside its open step and the test would prove nothing.
        QVERIFY(m_state->changeSlot().isTaken()); // the batch was still at work
        QCoro::waitFor(std::move(running));

        QCOMPARE(names(), (QStringList{"2011-03-13 - a.txt", "2011-03-13 - b.txt",
                                       "2011-03-13 - c.txt", "renamed.txt"}));
        const std::vector<JournalStep> steps =
            JournalStepRecorder::instance().journal()->steps();
        QCOMPARE(steps.size(), size_t(2));
        // Looks the batch up by name, so the test does not depend on which of the two steps the
        // journal lists first.
        const auto batchStep = std::find_if(steps.begin(), steps.end(), [](const JournalStep &s) {
            return s.name == QLatin1String("Apply Date to 3 files");
        });
        QVERIFY(batchStep != steps.end());
        QCOMPARE(batchStep->fileCount(), 3);
        for (const JournalChange &change : batchStep->changes)
            QVERIFY(!change.before.path.endsWith(QLatin1String("other.txt")));
        // With exactly two steps, the one that is not the batch's sits at the other end.
        const JournalStep &own = batchStep == steps.begin() ? steps.back() : steps.front();
        QCOMPARE(own.name, QStringLiteral("Rename \u201Cother.txt\u201D"));
        QCOMPARE(own.fileCount(), 1);

        // The last step undoes alone: the batch's files stay dated.
        UndoRunner(JournalStepRecorder::instance().journal()).undoLast();
        QCOMPARE(names(), (QStringList{"2011-03-13 - a.txt", "2011-03-13 - b.txt",
                                       "2011-03-13 - c.txt", "other.txt"}));
        JournalStepRecorder::instance().open(QString());
    }

    // The file actions tell the fake what went wrong and leave the listing as it was.
    void fileActionsReportThroughPrompts()
    {
        const QString a = touch(QStringLiteral("a.txt"), "a");
        touch(QStringLiteral("b.txt"), "b");
        // The name says JPEG but the content cannot be decoded, so the rotation below has to fail.
        const QString broken = touch(QStringLiteral("c.jpg"), "\xff\xd8\xff\xe0 not really");
        navigate(m_dir->path());
        m_state->setSelectedPaths({a});
        FileActions actions(*m_state, m_prompts);
        // A copy, which still describes "a.txt" after the refused rename and is used again for the
        // last one.
        const FileItem first = m_state->files().first();

        // The target name is taken, so nothing is renamed and the selection stays on the old path.
        QCoro::waitFor(actions.rename(first, QStringLiteral("b.txt")));
        QCOMPARE(m_prompts.notices, QStringList{"A file named \"b.txt\" already exists"});
        QVERIFY(m_prompts.kinds == QList<UserPrompts::Notice>{UserPrompts::Notice::Failure});
        QCOMPARE(m_state->selectedPaths(), QStringList{a});

        const FileItem jpeg = m_state->files().last();
        QCOMPARE(jpeg.path(), broken);
        QCoro::waitFor(actions.rotate(jpeg, JpegRotation::Turn::Right));
        QCOMPARE(m_prompts.notices.last(), QStringLiteral("Could not decode image"));
        QVERIFY(m_prompts.kinds.last() == UserPrompts::Notice::FailureNoClose);
        // A failed rotation leaves the image as it was, so the preview revision must not move.
        QCOMPARE(m_state->previewRevision(), 0);

        // The new name differs only in case. On a file system that ignores case the target seems
        // to exist already, as the same file, and that must not be taken for a clash.
        QCoro::waitFor(actions.rename(first, QStringLiteral("A.txt")));
        // Still the two earlier failures: a successful rename says nothing.
        QCOMPARE(m_prompts.notices.size(), 2);
        QCOMPARE(names(), (QStringList{"A.txt", "b.txt", "c.jpg"}));
        QCOMPARE(m_state->selectedPaths(), QStringList{m_dir->filePath(QStringLiteral("A.txt"))});
    }
};

} // namespace tarvik_tests::home_state_test

// Stands outside the namespace and therefore needs the full class name. The moc include after it
// is required because the class with Q_OBJECT is defined in a source file rather than a header.
TARVIK_TEST_GUILESS_MAIN(tarvik_tests::home_state_test::HomeStateTest)
#include "home_state_test.moc"
