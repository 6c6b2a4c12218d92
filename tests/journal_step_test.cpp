// Undo steps named by handles: several open at once, each holding only the changes
// made with its handle, whatever thread or await they were made across.

#include "host/file_services.h"
#include "services/metadata/exif_service.h"
#include "services/platform/host_calls.h"
#include "services/writes/atomic_file.h"
#include "services/writes/journal_step_recorder.h"
#include "services/writes/journal_step_scope.h"
#include "services/writes/undo_runner.h"
#include "support/fixture_files.h"
#include "support/host_fixture.h"
#include "support/test_main.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <chrono>

namespace tarvik_tests::journal_step_test {

using namespace tarvik;

namespace {

// Prefixes the file name with "new " in the same folder, so a1.jpg becomes "new a1.jpg". The tests
// that need the old name read it from the journal instead.
QString renamedPath(const QString &path)
{
    return HostCalls::siblingPath(path, QStringLiteral("new ") + QFileInfo(path).fileName());
}

// Turns a reply into its error text, empty on success, so that a comparison with QString() prints
// the actual error when it fails.
QString replyError(const ChannelReply &reply)
{
    return reply.isSuccess() ? QString() : reply.errorText();
}

// The same reduction for an atomic replace, so every way of changing a file reports its outcome
// alike.
QString writeError(const AtomicFile::Result &result)
{
    return result.ok ? QString() : result.error;
}

// Changes `path` with `step` in one of the ways the program does, awaiting what
// runs elsewhere; an error text or nothing.
QCoro::Task<QString> change(QString way, JournalStepHandle step, QString path)
{
    // The rename itself runs without suspending. Only the sleep after it gives control back to the
    // event loop, and that is what lets another flow make its change before this one goes on to
    // its next file.
    if (way == QLatin1String("same thread")) {
        const QString error = replyError(FileServices().renameFile(step, path, renamedPath(path)));
        co_await QCoro::sleepFor(std::chrono::milliseconds(1)); // an event loop turn
        co_return error;
    }
    if (way == QLatin1String("worker thread")) {
        // A pool of its own, as the program's writers have: the recorder fingerprints
        // on the global one.
        static QThreadPool writers;
        // The handle and the path are captured by value, so the worker has its own copies and
        // never reaches into the coroutine's frame. The handle is all that tells the recorder
        // which step the change belongs to; nothing is tied to the thread that opened the step.
        QFuture<AtomicFile::Result> writing = QtConcurrent::run(&writers, [step, path] {
            return AtomicFile::replace(step, path, [](QIODevice &out) {
                // The writer reports success only if all 9 bytes of "rewritten" were taken; a
                // short write counts as a failure.
                return out.write("rewritten") == 9;
            });
        });
        // Awaiting the future suspends this coroutine without blocking the main thread, so another
        // flow can run while the worker writes.
        co_return writeError(co_await writing);
    }
    if (way == QLatin1String("host channel")) {
        // Here the handle is passed into a further coroutine, so the change is made in a nested
        // task and not in the body that holds the step.
        QCoro::Task<ChannelReply> renaming = HostCalls::renameFile(step, path, renamedPath(path));
        co_return replyError(co_await renaming);
    }
    // The EXIF write pool.
    ExifService exif;
    // Whatever matches none of the names above ends here, which is how "exif pool" arrives. The
    // file must be a real JPEG for this way. The service is a local of the coroutine, so it stays
    // alive until the awaited write has finished.
    QCoro::Task<ExifWriteResult> writing =
        exif.writeDates(step, path, QDateTime(QDate(2011, 3, 13), QTime(14, 0)));
    const ExifWriteResult written = co_await writing;
    co_return written.success() ? QString() : written.error();
}

// A flow of its own: one step, its files changed one after the other.
QCoro::Task<QStringList> flow(QString name, QString way, QStringList paths)
{
    // The scope lives in the coroutine's frame, so the step stays open across every co_await below
    // and closes only when the flow ends. The parameters are taken by value for the same reason:
    // the frame keeps its own copies after the caller has moved on.
    const JournalStepScope step(name);
    QStringList errors;
    for (const QString &path : std::as_const(paths)) {
        QCoro::Task<QString> changing = change(way, step.handle(), path);
        // An error is collected and the loop goes on, so one failed file does not hide what
        // happens to the ones after it.
        if (const QString error = co_await changing; !error.isEmpty())
            errors << error;
    }
    co_return errors;
}

// The names of the files a step changed, as they were before it.
QStringList filesOf(const JournalStep &step)
{
    QStringList names;
    // The path is the one from before the change, so a renamed file is listed under its old name,
    // just like a rewritten one. There is one entry for each change, so a file changed twice would
    // be listed twice.
    for (const JournalChange &change : step.changes)
        names << QFileInfo(change.before.path).fileName();
    // Sorted so that the comparison does not depend on the order in which the changes were
    // recorded.
    names.sort();
    return names;
}

} // namespace

// The recorder is a single instance for the whole process, so each test and each data row gets a
// fresh journal from init() and lets go of it in cleanup(), before the next init() replaces the
// temporary folders.
class JournalStepTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_data;
    // Holds the files being changed. The journal has its own folder in m_data, so a snapshot of
    // this one contains no journal files.
    std::unique_ptr<QTemporaryDir> m_dir;

    // Fetched from the recorder on each call and not kept in a member, because init() opens the
    // journal anew for every test.
    std::shared_ptr<UndoJournal> journal() const
    {
        return JournalStepRecorder::instance().journal();
    }

    // Returns an empty string when the file could not be made, which the tests look for before
    // they start. Without `jpeg` the content is the file's own name, whatever the extension says;
    // that is enough for renaming and replacing.
    QString file(const QString &name, bool jpeg)
    {
        if (jpeg)
            return FixtureFiles::makeJpeg(m_dir->path(), name);
        const QString path = m_dir->filePath(name);
        return FixtureFiles::write(path, name.toUtf8()) ? path : QString();
    }

    // The result points into `steps`, so it is valid only as long as that vector; with a temporary
    // it must be used within the same expression. It is null when no step has the name, and the
    // first match when several do.
    const JournalStep *stepNamed(const std::vector<JournalStep> &steps, const QString &name)
    {
        const auto found = std::find_if(steps.begin(), steps.end(),
                                        [&name](const JournalStep &s) { return s.name == name; });
        return found == steps.end() ? nullptr : &*found;
    }

private slots:
    // Qt Test calls this before every test function and every data row, so no row sees the steps
    // of an earlier one.
    void init()
    {
        m_data = std::make_unique<QTemporaryDir>();
        m_dir = std::make_unique<QTemporaryDir>();
        JournalStepRecorder::instance().open(m_data->filePath(QStringLiteral("undo")));
    }

    // Runs even after a failed check, so the recorder does not carry one test's journal into the
    // next.
    void cleanup() { JournalStepRecorder::instance().open(QString()); }

    // The strings are the ones change() compares with; "exif pool" is deliberately none of them
    // and takes its last branch.
    void twoStepsOpenAtOnce_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("same thread, event loop turns") << QStringLiteral("same thread");
        QTest::newRow("worker threads") << QStringLiteral("worker thread");
        QTest::newRow("host channel") << QStringLiteral("host channel");
        QTest::newRow("EXIF write pool") << QStringLiteral("exif pool");
    }

    // Two flows in flight together, their changes interleaved: each step holds its
    // own files under its own name.
    void twoStepsOpenAtOnce()
    {
        QFETCH(QString, way);
        const HostFixture channel;
        // Only the EXIF writer has to parse the file. The other ways move it or replace its bytes,
        // so plain text under a .jpg name will do.
        const bool jpeg = way == QLatin1String("exif pool");
        const QStringList first{file(QStringLiteral("a1.jpg"), jpeg),
                                file(QStringLiteral("a2.jpg"), jpeg),
                                file(QStringLiteral("a3.jpg"), jpeg)};
        const QStringList second{file(QStringLiteral("b1.jpg"), jpeg),
                                 file(QStringLiteral("b2.jpg"), jpeg)};
        QVERIFY(!first.contains(QString()) && !second.contains(QString()));

        // A QCoro task starts at once and runs to its first suspension, so both flows have opened
        // their steps before either is waited for. Waiting for the first one spins the event loop,
        // which moves the second one along too.
        QCoro::Task<QStringList> one = flow(QStringLiteral("First 3 files"), way, first);
        QCoro::Task<QStringList> two = flow(QStringLiteral("Second 2 files"), way, second);
        QCOMPARE(QCoro::waitFor(std::move(one)), QStringList());
        QCOMPARE(QCoro::waitFor(std::move(two)), QStringList());

        const std::vector<JournalStep> steps = journal()->steps();
        // Two steps, not one merged step and not one for each of the five files.
        QCOMPARE(steps.size(), size_t(2));
        const JournalStep *a = stepNamed(steps, QStringLiteral("First 3 files"));
        const JournalStep *b = stepNamed(steps, QStringLiteral("Second 2 files"));
        QVERIFY(a && b);
        QCOMPARE(filesOf(*a), (QStringList{"a1.jpg", "a2.jpg", "a3.jpg"}));
        QCOMPARE(filesOf(*b), (QStringList{"b1.jpg", "b2.jpg"}));
        for (const JournalStep *step : {a, b}) {
            // The numbers start at 0 in each step: 0, 1, 2 in the first and 0, 1 in the second. A
            // counter shared by both steps would leave gaps as soon as their changes interleave.
            for (size_t i = 0; i < step->changes.size(); ++i)
                QCOMPARE(step->changes[i].index, int(i)); // numbered within their step
        }
    }

    // Threads that record into two steps at the same moment, many times over.
    void concurrentThreadsKeepTheirSteps()
    {
        QStringList first;
        QStringList second;
        for (int i = 0; i < 12; ++i) {
            first << file(QStringLiteral("a%1.txt").arg(i), false);
            second << file(QStringLiteral("b%1.txt").arg(i), false);
        }
        QVERIFY(!first.contains(QString()) && !second.contains(QString()));
        // Both scopes are declared before the pool, so they outlive its threads.
        const JournalStepScope a(QStringLiteral("A"));
        const JournalStepScope b(QStringLiteral("B"));
        // The replies are not looked at here; a rename that failed would show up below as a count
        // under 12.
        const auto rename = [](JournalStepHandle step, QStringList paths) {
            for (const QString &path : paths)
                FileServices().renameFile(step, path, renamedPath(path));
        };
        QThreadPool pool;
        // Two threads let both lists be worked through at the same time; with a single one the
        // second list would wait for the first.
        pool.setMaxThreadCount(2);
        QFuture<void> one = QtConcurrent::run(&pool, rename, a.handle(), first);
        QFuture<void> two = QtConcurrent::run(&pool, rename, b.handle(), second);
        one.waitForFinished();
        two.waitForFinished();

        // Both scopes are still open at this point, so the journal must list steps that have not
        // been closed yet.
        const std::vector<JournalStep> steps = journal()->steps();
        QCOMPARE(steps.size(), size_t(2));
        QCOMPARE(stepNamed(steps, QStringLiteral("A"))->fileCount(), 12);
        QCOMPARE(stepNamed(steps, QStringLiteral("B"))->fileCount(), 12);
        // The counts alone would still be 12 and 12 if the steps had swapped a file for a file, so
        // the names are checked too. They are the old names; the new ones all start with "new ".
        for (const JournalChange &change : stepNamed(steps, QStringLiteral("A"))->changes)
            QVERIFY(QFileInfo(change.before.path).fileName().startsWith(QLatin1Char('a')));
    }

    // Each row gives the kind of handle used for the middle file, the step names the journal must
    // then hold in order, and the number of files in "Batch". The first and last file always join
    // it, so the count is 3 when the middle one does as well and 2 when it does not.
    void handleNamesItsStep_data()
    {
        QTest::addColumn<QString>("handle");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("inOpenStep");
        // The middle change of three, made while "Batch" is open.
        QTest::newRow("the open step's") << QStringLiteral("open") << QStringList{"Batch"} << 3;
        QTest::newRow("a nested scope with the same handle")
            << QStringLiteral("nested") << QStringList{"Batch"} << 3;
        // A change without a step to join still gets recorded, in a step named after the change
        // itself.
        QTest::newRow("none: a step of its own")
            << QStringLiteral("own") << QStringList{"Batch", "Rename \u201Cm.txt\u201D"} << 2;
        QTest::newRow("a step of its own opened meanwhile")
            << QStringLiteral("other scope") << QStringList{"Batch", "Other"} << 2;
        // A stale handle behaves like no handle: the change goes into a step of its own, and
        // neither revives the closed step nor slips into the open one.
        QTest::newRow("a step already closed")
            << QStringLiteral("closed") << QStringList{"Batch", "Rename \u201Cm.txt\u201D"} << 2;
        QTest::newRow("unrecorded") << QStringLiteral("unrecorded") << QStringList{"Batch"} << 2;
    }

    // Only a change made with the open step's handle joins it.
    void handleNamesItsStep()
    {
        QFETCH(QString, handle);
        QFETCH(QStringList, steps);
        QFETCH(int, inOpenStep);
        const QString before = file(QStringLiteral("a.txt"), false);
        const QString middle = file(QStringLiteral("m.txt"), false);
        const QString after = file(QStringLiteral("z.txt"), false);
        // ownStep() is only a starting value. The block below replaces it with the handle of a
        // step that is closed when the block ends. That step has no changes, and no row expects
        // "Gone" in the journal.
        JournalStepHandle closed = JournalStepHandle::ownStep();
        {
            const JournalStepScope gone(QStringLiteral("Gone"));
            closed = gone.handle();
        }
        {
            const JournalStepScope batch(QStringLiteral("Batch"));
            // A new step must not be given the handle of a closed one, or the "closed" row would
            // join "Batch" by accident.
            QVERIFY(batch.handle().namesStep() && !(batch.handle() == closed));
            QCOMPARE(replyError(FileServices().renameFile(batch.handle(), before,
                                                          renamedPath(before))),
                     QString());
            const auto renameMiddle = [&middle](JournalStepHandle step) {
                return replyError(FileServices().renameFile(step, middle, renamedPath(middle)));
            };
            if (handle == QLatin1String("open")) {
                QCOMPARE(renameMiddle(batch.handle()), QString());
            } else if (handle == QLatin1String("nested")) {
                // Built on an existing handle, the scope joins that step and opens none, so
                // "Inner" never appears among the expected names.
                const JournalStepScope inner(batch.handle(), QStringLiteral("Inner"));
                QCOMPARE(inner.handle(), batch.handle());
                QCOMPARE(renameMiddle(inner.handle()), QString());
            } else if (handle == QLatin1String("other scope")) {
                // Opened while "Batch" is still open, this is a step beside it, not inside it.
                const JournalStepScope other(QStringLiteral("Other"));
                QVERIFY(!(other.handle() == batch.handle()));
                QCOMPARE(renameMiddle(other.handle()), QString());
            } else if (handle == QLatin1String("closed")) {
                QCOMPARE(renameMiddle(closed), QString());
            } else if (handle == QLatin1String("unrecorded")) {
                QCOMPARE(renameMiddle(JournalStepHandle::unrecorded()), QString());
            } else {
                QCOMPARE(renameMiddle(JournalStepHandle::ownStep()), QString());
            }
            // The step is still open and still joined after a nested scope closed.
            QCOMPARE(writeError(AtomicFile::replace(batch.handle(), after,
                                                    [](QIODevice &out) {
                                                        return out.write("new") == 3;
                                                    })),
                     QString());
        }
        // Checked for every row, "unrecorded" included: the handle decides where a change is
        // recorded, not whether it is made.
        QVERIFY(QFileInfo::exists(renamedPath(middle)));

        QStringList names;
        for (const JournalStep &step : journal()->steps())
            names << step.name;
        QCOMPARE(names, steps);
        QCOMPARE(stepNamed(journal()->steps(), QStringLiteral("Batch"))->fileCount(), inOpenStep);
    }

    // Two writers on the same photo at once, as two processes turning and placing
    // it: each rewrites it and then puts its modified time back. The first one's
    // time would land on the second one's file; it gives that file up instead, and
    // both steps can be taken back, the later first.
    void aFileChangedByAnotherStepInBetweenIsGivenUp()
    {
        const QString path = file(QStringLiteral("a.jpg"), true);
        // The time carries nanoseconds, 1000000000.677753102 s, while putBack() sets whole
        // milliseconds. The two therefore differ, and the check further down can tell the time put
        // back from the original one.
        QVERIFY(FixtureFiles::setModified(path, 1000000000, 677753102));
        const auto original = FixtureFiles::snapshot(m_dir->path());
        const auto rewrite = [&path](const JournalStepHandle &step, const QByteArray &bytes) {
            return writeError(AtomicFile::replace(
                step, path, [&bytes](QIODevice &out) { return out.write(bytes) == bytes.size(); }));
        };
        // Both steps put back the same time, so it is the reply and the number of recorded changes
        // that show which of them did it.
        const auto putBack = [&path](const JournalStepHandle &step) {
            return replyError(FileServices().setFileDates(step, path, std::nullopt,
                                                          1000000000677.0));
        };
        {
            const JournalStepScope turn(QStringLiteral("Turn"));
            QCOMPARE(rewrite(turn.handle(), "turned"), QString());
            {
                // A scope with a name and no handle, so this is a second step even though "Turn"
                // is still open around it.
                const JournalStepScope place(QStringLiteral("Place"));
                QCOMPARE(rewrite(place.handle(), "turned and placed"), QString());
                QCOMPARE(putBack(place.handle()), QString());
            }
            // "Place" has rewritten the file since "Turn" last wrote it, so the late date change
            // must be refused. Only the end of the message is compared, because other text may
            // come before the reason.
            QVERIFY(putBack(turn.handle()).endsWith(AtomicFile::changedMeanwhile()));
        }
        QCOMPARE(FixtureFiles::read(path), QByteArray("turned and placed"));
        QCOMPARE(FixtureFiles::modifiedNs(path), qint64(1000000000677000000));

        const std::vector<JournalStep> steps = journal()->steps();
        // Only the rewrite is recorded; the refused date change leaves no entry that an undo would
        // try to take back.
        QCOMPARE(stepNamed(steps, QStringLiteral("Turn"))->changes.size(), size_t(1));
        UndoRunner runner(journal());
        // The later step has to go first: its "before" is the file as "Turn" left it, and taking
        // it back restores the state that undoing "Turn" starts from.
        for (const QString &name : {QStringLiteral("Place"), QStringLiteral("Turn")}) {
            const JournalOutcome outcome = runner.undoLast();
            QCOMPARE(outcome.stepName, name);
            // The message shows the first file left alone, or the general error if there is none;
            // front() may not be called on an empty list.
            QVERIFY2(outcome.complete, qPrintable(outcome.leftAlone.empty()
                                                      ? outcome.error
                                                      : outcome.leftAlone.front().reason));
        }
        QCOMPARE(FixtureFiles::snapshot(m_dir->path()), original);
    }

    // What a change did beside what was asked is kept with its own step.
    void noticesStayWithTheirStep()
    {
        const JournalStepScope a(QStringLiteral("A"));
        const JournalStepScope b(QStringLiteral("B"));
        // Both steps are open, so the handle is the only thing that can steer the notice to B.
        JournalStepRecorder::instance().notice(b.handle(), QStringLiteral("for B"));
        QCOMPARE(a.notices(), QStringList());
        QCOMPARE(b.notices(), QStringList{QStringLiteral("for B")});
    }
};

} // namespace tarvik_tests::journal_step_test

TARVIK_TEST_MAIN(tarvik_tests::journal_step_test::JournalStepTest)

#include "journal_step_test.moc"
