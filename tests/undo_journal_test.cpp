// The undo journal on real files: each kind of change Tarvik makes is undone and
// redone, and the folder is compared byte for byte, to the nanosecond of its
// modified times, by its creation dates and by what exiftool reads. The changes
// go through the very write paths the window and tarvik-cli use (the host's file
// services, the EXIF writer, the title store, the rotation), which record them.

#include "host/file_services.h"
#include "host/image_metadata_store.h"
#include "services/metadata/exif_service.h"
#include "services/images/image_rotator.h"
#include "services/writes/journal_file_probe.h"
#include "services/writes/journal_step_recorder.h"
#include "services/writes/journal_step_scope.h"
#include "services/writes/undo_runner.h"
#include "support/fixture_files.h"
#include "support/test_main.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

namespace tarvik_tests::undo_journal_test {

using namespace tarvik;

// Each change made here is a step of its own.
constexpr JournalStepHandle ownStep = JournalStepHandle::ownStep();

namespace {

// A whole folder as a user would compare it: per file its bytes, modified time,
// creation date as Tarvik reads it, and the metadata exiftool sees.
using Snapshot = QMap<QString, QString>;

// Gives one text per file, with the file name as the map key and not in the text, so a file can
// also be compared with itself under another name. Without QDir::Hidden in the filter, dot files
// such as ".b.jpg.tmp" or ".new-a.jpg" do not appear. A missing file has no entry, and value()
// then gives an empty string.
Snapshot snapshot(const QString &folder)
{
    Snapshot result;
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo &file : files) {
        JournalFileState state;
        JournalFileProbe::probeWithDigest(file.absoluteFilePath(), state);
        const QVariantMap dates =
            FileServices().getFileDates(file.absoluteFilePath()).value().toMap();
        // With -s exiftool prints one line per tag under its short name and leaves out tags the
        // file lacks, so a tag that was added or lost shows as an added or lost line.
        const QByteArray exif = FixtureFiles::exiftoolOutput(
            {QStringLiteral("-s"), QStringLiteral("-DateTimeOriginal"),
             QStringLiteral("-GPSLatitude"), QStringLiteral("-Headline"),
             QStringLiteral("-Caption-Abstract"), QStringLiteral("-ImageWidth"),
             file.absoluteFilePath()});
        // The creation date comes as a double and is cast to qint64 first: arg() prints a double
        // with six significant digits, so 1300021200123 would become 1.30002e+12 and dates hours
        // apart could look alike. A modified time that could not be read is written as -1.
        result.insert(file.fileName(),
                      QStringLiteral("%1 mtime=%2 created=%3\n%4")
                          .arg(state.hash)
                          .arg(state.modifiedNs.value_or(-1))
                          .arg(qint64(dates.value(QStringLiteral("created")).toDouble()))
                          .arg(QString::fromUtf8(exif)));
    }
    return result;
}

// Milliseconds since the epoch for 14:00:00.123 local time on that day. The 123 ms are there so
// that a path that cuts times to whole seconds gives another value. Numbers of this size are far
// below 2^53, so the double holds them exactly.
double instant(int year, int month, int day)
{
    return double(QDateTime(QDate(year, month, day), QTime(14, 0, 0, 123)).toMSecsSinceEpoch());
}

// Works on the path text alone, so neither file has to exist: "/x/a.jpg" with "b.jpg" gives
// "/x/b.jpg".
QString siblingName(const QString &path, const QString &name)
{
    return QFileInfo(path).absolutePath() + QLatin1Char('/') + name;
}

// One kind of change applied to one file; gives an error text or nothing.
using Change = std::function<QString(const JournalStepHandle &step, const QString &path)>;

// Success is the empty string here and in the changes below. The tests compare a change's result
// with QString(), so a failure prints the error text itself instead of a bare false.
QString replyText(const ChannelReply &reply)
{
    return reply.isSuccess() ? QString() : reply.errorText();
}

// Built on the first call and shared by the tests, which look changes up by these keys;
// roundTrip_data() also makes one row per key, so a new entry gets its round trip without further
// work. The step handle comes from the caller: a scope's handle puts several changes into one
// step, ownStep gives a call a step of its own. After an entry that renames or trashes, the path
// passed in no longer names the photo.
const QMap<QString, Change> &changes()
{
    static const QMap<QString, Change> all = {
        {QStringLiteral("rename"),
         Change([](const JournalStepHandle &step, const QString &path) {
             // "a.jpg" becomes "2011 - a.jpg"; the tests on taken names, unusable journals and
             // damaged steps spell out names that rest on this prefix.
             return replyText(FileServices().renameFile(step, 
                 path, siblingName(path, QStringLiteral("2011 - ") + QFileInfo(path).fileName())));
         })},
        {QStringLiteral("file dates"),
         Change([](const JournalStepHandle &step, const QString &path) {
             return replyText(
                 FileServices().setFileDates(step, path, instant(2011, 3, 13), instant(2011, 3, 14)));
         })},
        {QStringLiteral("EXIF dates"),
         Change([](const JournalStepHandle &step, const QString &path) {
             const ExifWriteResult written = ExifService::writeDatesNow(step, 
                 path, QDateTime(QDate(2011, 3, 13), QTime(14, 0)));
             return written.success() ? QString() : written.error();
         })},
        {QStringLiteral("GPS position"),
         Change([](const JournalStepHandle &step, const QString &path) {
             const ExifWriteResult written =
                 ExifService::writeGpsLocationNow(step, path, GpsLocation(48.8584, 2.2945, 35.0));
             return written.success() ? QString() : written.error();
         })},
        {QStringLiteral("title and caption"),
         Change([](const JournalStepHandle &step, const QString &path) {
             const auto written = ImageMetadataStore().write(step, path, QStringLiteral("Tower"),
                                                             QStringLiteral("At dusk"));
             // The fixed prefix keeps the text non-empty even when detail is empty, so a failed
             // write cannot pass for a success.
             return written.ok() ? QString() : QStringLiteral("not written: ") + written.detail;
         })},
        {QStringLiteral("rotation"),
         Change([](const JournalStepHandle &step, const QString &path) -> QString {
             // Preparing takes no step handle; it yields the turned bytes and a status. The handle
             // goes to writeNow(), which is the call that replaces the photo's content.
             const ImageRotator::Prepared turned = ImageRotator::prepareNow(path, JpegRotation::Turn::Right);
             if (turned.status != ImageRotator::Status::Ready)
                 return QStringLiteral("not turned");
             const AtomicFile::Result written = ImageRotator::writeNow(step, path, turned.bytes);
             return written.ok ? QString() : written.error;
         })},
        {QStringLiteral("Trash"),
         Change([](const JournalStepHandle &step, const QString &path) {
             return replyText(FileServices().moveToTrash(step, path));
         })},
        {QStringLiteral("date assignment"),
         Change([](const JournalStepHandle &step, const QString &path) {
             // As the date flow does it: name, EXIF dates, then the file's dates.
             const QString renamed =
                 siblingName(path, QStringLiteral("2011-03-13 - ") + QFileInfo(path).fileName());
             // The rename goes first, so the two later calls must use the new path. Later parts
             // run only while error is empty, so the text returned is that of the first failure.
             // The file's dates come last because writing the EXIF data can itself move the
             // modified time.
             QString error = replyText(FileServices().renameFile(step, path, renamed));
             if (error.isEmpty()) {
                 const ExifWriteResult written = ExifService::writeDatesNow(step, 
                     renamed, QDateTime(QDate(2011, 3, 13), QTime(14, 0)));
                 error = written.success() ? QString() : written.error();
             }
             if (error.isEmpty())
                 error = replyText(FileServices().setFileDates(step, renamed, instant(2011, 3, 13),
                                                               instant(2011, 3, 13)));
             return error;
         })},
    };
    return all;
}

// A journal on a disk that fills up after `marks` more marks of undo or redo: the
// lines that say a change was taken back (or done again) and that close a step.
class FullDiskJournal : public UndoJournal
{
public:
    // Opens the same folder as the recorder's journal, so what it does write is seen by the
    // ordinary journal afterwards. `marks` is the number of marks let through before the first
    // refusal.
    FullDiskJournal(const QString &folder, int marks) : UndoJournal(folder), m_marks(marks) {}

    // Looks through the whole batch before handing any of it on, so a batch holding a refused mark
    // writes none of its lines. Lines that are not marks pass without being counted.
    Status appendAll(qint64 id, const std::vector<nlohmann::ordered_json> &lines) override
    {
        for (const nlohmann::ordered_json &line : lines) {
            const bool mark = line.contains("undone") || line.contains("redone")
                              || line.contains("event");
            // The counter is tested, then lowered: with 3 marks the counter reads 3, 2 and 1 for
            // those that pass and 0 for the fourth, which is refused. It then goes below zero, so
            // the disk stays full for later marks too.
            if (mark && m_marks-- <= 0)
                return {ENOSPC, QStringLiteral("No space left on device")};
        }
        return UndoJournal::appendAll(id, lines);
    }

private:
    int m_marks;
};

// The one file of the folder other than `except`.
QString otherFile(const QString &folder, const QString &except)
{
    // An empty `except` removes nothing, so the call then gives the folder's single file. With no
    // file left, or more than one, the result is an empty string, which the caller has to check.
    QStringList names = QDir(folder).entryList(QDir::Files);
    names.removeAll(except);
    return names.size() == 1 ? names.first() : QString();
}

} // namespace

// Drives the journal through one recorder shared by the whole process: init() points it at a fresh
// journal folder, the changes record into it, and undo() and redo() read that journal back. Photos
// lie in m_dir, new for each test run; journals and the Trash lie under m_data, which lasts for
// the whole program. The two are kept apart so that a snapshot of the photo folder never contains
// the journal's own files.
class UndoJournalTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_data;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Set by init() for the current test and row. Tests also use it to reach into the journal's
    // files directly, to damage them or to open a second journal on them.
    QString m_journalFolder;

    QString path(const QString &name) const { return m_dir->filePath(name); }

    // A photo with EXIF date, title and a modified time with milliseconds.
    QString photo(const QString &name, QSize size = {96, 64})
    {
        // Gives an empty path when the JPEG cannot be made or exiftool fails, which is why several
        // tests first check that their list holds no empty string.
        const QString file = FixtureFiles::makeJpeg(m_dir->path(), name, size);
        if (file.isEmpty()
            || !FixtureFiles::exiftool(file, {QStringLiteral("-DateTimeOriginal=2005:06:07 "
                                                             "08:09:10"),
                                              QStringLiteral("-Headline=Old title")}))
            return {};
        QFile handle(file);
        // QFile sets times only on an open file. The time is set after exiftool has rewritten the
        // photo, since that write could replace it, and its 789 ms show whether undo brings back
        // more than whole seconds.
        handle.open(QIODevice::ReadWrite);
        handle.setFileTime(QDateTime::fromMSecsSinceEpoch(1117440000789), QFileDevice::FileModificationTime);
        return file;
    }

    // Fetched from the recorder at each call and not kept in a member, because init() and one of
    // the tests make the recorder open another folder.
    std::shared_ptr<UndoJournal> journal() const
    {
        return JournalStepRecorder::instance().journal();
    }

    // A new runner for each call, so a redo after an undo relies on what the journal holds and not
    // on anything a runner remembers.
    JournalOutcome undo() { return UndoRunner(journal()).undoLast(); }
    JournalOutcome redo() { return UndoRunner(journal()).redoNext(); }

    // Tests compare this list with an empty one, so a failure names the file and the cause. It
    // covers files left alone; an error that stops the whole run is in outcome.error and has to be
    // checked separately.
    static QStringList reasons(const JournalOutcome &outcome)
    {
        QStringList result;
        for (const JournalFileProblem &problem : outcome.leftAlone)
            result << QFileInfo(problem.path).fileName() + QStringLiteral(": ") + problem.reason;
        return result;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The Trash and the journal of this test alone.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_data.path()));
        // Qt's test mode would send the standard locations to a fixed test folder and ignore
        // XDG_DATA_HOME, so it must be off for the variable set above to count.
        QStandardPaths::setTestModeEnabled(false);
        // When this fails, Qt Test runs none of the test functions, so the Trash tests cannot put
        // files into the real Trash of whoever runs them.
        QVERIFY(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                    .startsWith(m_data.path()));
    }

    void init()
    {
        // Replacing the pointer deletes the previous test's folder together with its photos.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // Function name plus row tag gives each row its own journal folder. For a test without
        // rows the tag is null and adds nothing. The tag becomes part of a folder name, so a row
        // name must not contain a slash.
        m_journalFolder = m_data.filePath(QStringLiteral("undo-%1").arg(QTest::currentTestFunction()))
                          + QString::fromLatin1(QTest::currentDataTag());
        QDir(m_journalFolder).removeRecursively();
        // Opened after the folder has been removed; the other way round, the removal would take
        // files away from under an open journal.
        JournalStepRecorder::instance().open(m_journalFolder);
        // Drops the handler a previous test may have set.
        // unusableJournalWarnsOnceAndTheChangeGoesAhead() installs one that refers to a local
        // list, which is gone once that test returns.
        JournalStepRecorder::instance().setWarningHandler({});
    }

    // Qt Test calls this after a failed test too, so the recorder does not stay on the folder of a
    // finished test.
    void cleanup() { JournalStepRecorder::instance().open(QString()); }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("change");
        for (const QString &name : changes().keys())
            QTest::newRow(name.toUtf8()) << name;
    }

    // Two files changed in one step; undo, redo and undo again.
    void roundTrip()
    {
        QFETCH(QString, change);
        const QStringList files{photo(QStringLiteral("a.jpg")),
                                photo(QStringLiteral("b.jpg"), {120, 80})};
        // photo() gives an empty path on failure; stopping here avoids a misleading failure
        // further on.
        QVERIFY(!files.contains(QString()));
        const Snapshot original = snapshot(m_dir->path());
        {
            // The inner block ends the scope, and with it the step, before the journal is read and
            // the undo starts. Both files use the same handle, which is what makes them one step.
            const JournalStepScope step(QStringLiteral("Change 2 files"));
            for (const QString &file : files)
                QCOMPARE(changes().value(change)(step.handle(), file), QString());
        }
        const Snapshot changed = snapshot(m_dir->path());
        // Guards the comparisons below: if the change left no trace in the snapshot, an undo that
        // did nothing would pass as well.
        QVERIFY(changed != original);

        const std::vector<JournalStep> steps = journal()->steps();
        QCOMPARE(steps.size(), size_t(1));
        QCOMPARE(steps.front().name, QStringLiteral("Change 2 files"));
        // Counts files, not changes: "date assignment" renames, rewrites and dates each photo, yet
        // the step still counts 2 files.
        QCOMPARE(steps.front().fileCount(), 2);

        JournalOutcome outcome = undo();
        QCOMPARE(reasons(outcome), QStringList());
        QCOMPARE(outcome.files, 2);
        QCOMPARE(snapshot(m_dir->path()), original);

        outcome = redo();
        QCOMPARE(reasons(outcome), QStringList());
        QCOMPARE(snapshot(m_dir->path()), changed);

        // The second undo shows that a redo leaves the step, and what it kept, fit to be undone
        // again. Afterwards no step is left to undo, since the test recorded just one.
        outcome = undo();
        QCOMPARE(reasons(outcome), QStringList());
        QCOMPARE(snapshot(m_dir->path()), original);
        QVERIFY(!UndoRunner(journal()).nextUndo());
    }

    void metadataRewriteKeepsOnlyTheHead()
    {
        // Large enough that the picture data outweighs the metadata, which gives the size check at
        // the end its meaning.
        const QString file = photo(QStringLiteral("big.jpg"), {800, 600});
        QCOMPARE(changes().value(QStringLiteral("EXIF dates"))(ownStep, file), QString());
        const JournalChange change = journal()->steps().front().changes.front();
        // For an EXIF rewrite the journal keeps the part of the file before the picture data. The
        // kept bytes must be exactly as many as the recorded headSize and less than a quarter of
        // the photo, so a fall back to keeping whole files fails here.
        QCOMPARE(change.beforeBlobKind, QStringLiteral("head"));
        QCOMPARE(qint64(journal()->readBlob(change.beforeBlob)->size()), change.before.headSize);
        QVERIFY(change.before.headSize < QFileInfo(file).size() / 4);
    }

    void changedSince_data()
    {
        QTest::addColumn<QString>("tamper");
        // Part of the reason expected for b.jpg. An empty text means that undo has to succeed for
        // both files.
        QTest::addColumn<QString>("reason");
        QTest::newRow("content") << "content" << "changed since";
        QTest::newRow("modified time") << "touch" << "modification time differs";
        // Undoing a later step on the same file leaves just this: another inode with
        // the very bytes and time the step left. Nothing of later work is in it.
        QTest::newRow("replaced by an identical copy") << "replace" << "";
        QTest::newRow("deleted") << "delete" << "no longer there";
    }

    // The tampered file is left alone and named; the other is still put back.
    void changedSince()
    {
        QFETCH(QString, tamper);
        QFETCH(QString, reason);
        const QString a = photo(QStringLiteral("a.jpg"));
        const QString b = photo(QStringLiteral("b.jpg"));
        const Snapshot original = snapshot(m_dir->path());
        {
            const JournalStepScope step(QStringLiteral("EXIF"));
            for (const QString &file : {a, b})
                QCOMPARE(changes().value(QStringLiteral("EXIF dates"))(step.handle(), file), QString());
        }
        // Not opened yet: the branches open it, where they need it, after their own preparations.
        // In the "replace" branch that matters, because the handle must refer to the file that was
        // moved in and not to the old one.
        QFile handle(b);
        if (tamper == QLatin1String("content")) {
            QVERIFY(handle.open(QIODevice::Append));
            handle.write("later work");
            handle.close();
        } else if (tamper == QLatin1String("touch")) {
            // Opened without truncating, so the bytes stay as the step left them and the modified
            // time alone differs.
            QVERIFY(handle.open(QIODevice::ReadWrite));
            QVERIFY(handle.setFileTime(QDateTime::currentDateTime().addDays(-3),
                                       QFileDevice::FileModificationTime));
        } else if (tamper == QLatin1String("replace")) {
            // The same bytes and time in another file moved over it (made while the
            // old one still exists, so it cannot reuse its inode number).
            const QString copy = path(QStringLiteral("copy.tmp"));
            QVERIFY(FixtureFiles::write(copy, FixtureFiles::read(b)));
            // Read before the move, as afterwards b's time is that of the copy. The plain rename()
            // call is used because QFile::rename refuses to replace an existing file.
            const QDateTime modified = QFileInfo(b).lastModified();
            QVERIFY(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(b).constData())
                    == 0);
            QVERIFY(handle.open(QIODevice::ReadWrite));
            QVERIFY(handle.setFileTime(modified, QFileDevice::FileModificationTime));
        } else {
            QVERIFY(QFile::remove(b));
        }
        // Closes the handle before the snapshot so that nothing is still pending on the file;
        // closing one that was never opened or is already closed does no harm.
        handle.close();
        const Snapshot tampered = snapshot(m_dir->path());

        const JournalOutcome outcome = undo();
        if (reason.isEmpty()) {
            QCOMPARE(outcome.files, 2);
            QVERIFY(outcome.leftAlone.empty());
            QVERIFY(outcome.complete);
            QCOMPARE(snapshot(m_dir->path()), original);
            return;
        }
        // Half undone is not undone: the step stays to be tried again, and there is
        // nothing to redo.
        QVERIFY(!outcome.complete);
        // The incomplete step is still the next to undo, under the same id.
        QCOMPARE(UndoRunner(journal()).nextUndo()->id, outcome.stepId);
        QVERIFY(!UndoRunner(journal()).nextRedo());
        QCOMPARE(outcome.files, 1);
        QCOMPARE(outcome.leftAlone.size(), size_t(1));
        QCOMPARE(QFileInfo(outcome.leftAlone.front().path).fileName(), QStringLiteral("b.jpg"));
        QVERIFY2(outcome.leftAlone.front().reason.contains(reason),
                 qPrintable(outcome.leftAlone.front().reason));
        const Snapshot after = snapshot(m_dir->path());
        QCOMPARE(after.value(QStringLiteral("a.jpg")), original.value(QStringLiteral("a.jpg")));
        // In the "deleted" row both sides are empty strings, so the comparison then says that undo
        // did not bring b.jpg back.
        QCOMPARE(after.value(QStringLiteral("b.jpg")), tampered.value(QStringLiteral("b.jpg")));
    }

    void renameBackRefusedWhenTheOldNameIsTaken()
    {
        const QString a = photo(QStringLiteral("a.jpg"));
        QCOMPARE(changes().value(QStringLiteral("rename"))(ownStep, a), QString());
        QVERIFY(FixtureFiles::write(a, "a newer file under the old name"));

        const JournalOutcome outcome = undo();
        // A file counts once it is wholly back. Here the rename was the one change, so the count
        // is 0, and the checks below make sure that neither the newer file nor the renamed photo
        // was touched.
        QCOMPARE(outcome.files, 0);
        QCOMPARE(reasons(outcome),
                 QStringList{QStringLiteral("2011 - a.jpg: its old name \u201Ca.jpg\u201D is now "
                                            "taken by another file")});
        QCOMPARE(FixtureFiles::read(a), QByteArray("a newer file under the old name"));
        QVERIFY(QFileInfo::exists(path(QStringLiteral("2011 - a.jpg"))));
    }

    void partlyUndoneFileIsNamed_data()
    {
        QTest::addColumn<QString>("change");
        // Undo takes a file's changes in reverse. "date assignment" did name, content, dates; so
        // dates and content go back first, in this order, and the name is what remains. With the
        // rename alone nothing was put back, so both columns are empty and the reason has to speak
        // for itself.
        QTest::addColumn<QStringList>("restored");
        QTest::addColumn<QString>("notRestored");
        QTest::newRow("name, content and dates; old name taken")
            << "date assignment" << QStringList{"dates", "content"} << "name";
        QTest::newRow("name alone; old name taken") << "rename" << QStringList() << "";
    }

    // A file whose bytes and dates went back but whose old name is taken is named
    // with both; the step stays to be tried again, and once the name is free the
    // retry finishes it.
    void partlyUndoneFileIsNamed()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, restored);
        QFETCH(QString, notRestored);
        const QString a = photo(QStringLiteral("a.jpg"));
        const Snapshot original = snapshot(m_dir->path());
        {
            const JournalStepScope step(QStringLiteral("Date 1 file"));
            QCOMPARE(changes().value(change)(step.handle(), a), QString());
        }
        // Must be asked while the photo is still the only file in the folder; once the newer a.jpg
        // is written below, this call would find two files and give an empty string.
        const QString changedName = otherFile(m_dir->path(), QString());
        QVERIFY(!changedName.isEmpty());
        QVERIFY(FixtureFiles::write(a, "a newer file under the old name"));

        JournalOutcome outcome = undo();
        QVERIFY(!outcome.complete);
        // Still 0 although bytes and dates went back, since the file is not wholly restored.
        QCOMPARE(outcome.files, 0);
        QCOMPARE(outcome.leftAlone.size(), size_t(1));
        // A reference into `outcome`, so it must not be used after the second undo() assigns a new
        // value to that variable.
        const JournalFileProblem &problem = outcome.leftAlone.front();
        QCOMPARE(QFileInfo(problem.path).fileName(), changedName);
        QCOMPARE(problem.restored, restored);
        QCOMPARE(problem.notRestored, notRestored);
        QVERIFY2(problem.reason.contains(QLatin1String("now taken by another file")),
                 qPrintable(problem.reason));
        // What was put back is the old file's, to the byte and the nanosecond.
        QCOMPARE(snapshot(m_dir->path()).value(changedName), original.value(QStringLiteral("a.jpg")));
        QCOMPARE(FixtureFiles::read(a), QByteArray("a newer file under the old name"));
        QCOMPARE(UndoRunner(journal()).nextUndo()->id, outcome.stepId);

        // Frees the old name. The retry meets a photo whose dates and content are already the old
        // ones, must accept that without complaint, and has just the rename left to do.
        QVERIFY(QFile::remove(a));
        outcome = undo();
        QCOMPARE(reasons(outcome), QStringList());
        QVERIFY(outcome.complete);
        QCOMPARE(snapshot(m_dir->path()), original);
    }

    // A step none of whose files could be put back is not undone, and nothing of
    // it can be redone.
    void everyFileLeftAloneIsNotUndone()
    {
        const QString a = photo(QStringLiteral("a.jpg"));
        const QString b = photo(QStringLiteral("b.jpg"));
        {
            const JournalStepScope step(QStringLiteral("EXIF"));
            for (const QString &file : {a, b})
                QCOMPARE(changes().value(QStringLiteral("EXIF dates"))(step.handle(), file), QString());
        }
        for (const QString &file : {a, b}) {
            // The handle lives for one turn of the loop; its destructor writes out and closes the
            // file, so the added bytes are on the file before undo() looks at it.
            QFile handle(file);
            QVERIFY(handle.open(QIODevice::Append));
            handle.write("later work");
        }
        const JournalOutcome outcome = undo();
        QVERIFY(!outcome.complete);
        QCOMPARE(outcome.files, 0);
        QCOMPARE(outcome.leftAlone.size(), size_t(2));
        // The flag is read from the step itself, besides what the runner reports: the step must
        // not be marked as undone, stays next in line for undo and offers no redo.
        QVERIFY(!journal()->step(outcome.stepId)->undone);
        QCOMPARE(UndoRunner(journal()).nextUndo()->id, outcome.stepId);
        QVERIFY(!UndoRunner(journal()).nextRedo());
    }

    void fullDiskWhileMarking_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("redoing");
        QTest::addColumn<int>("marks"); // marks written before the disk is full
        // "date assignment" makes three changes per file, hence three marks each. With 0 the very
        // first mark fails; with 3 the first file is fully marked and the fourth mark, the second
        // file's first, fails; with 6 both files are marked and the seventh, the step's own,
        // fails.
        QTest::newRow("dated and renamed, first file's first mark")
            << "date assignment" << false << 0;
        QTest::newRow("dated and renamed, second file's first mark")
            << "date assignment" << false << 3;
        QTest::newRow("dated and renamed, the step's own mark")
            << "date assignment" << false << 6;
        QTest::newRow("EXIF dates, first mark") << "EXIF dates" << false << 0;
        QTest::newRow("Trash, first mark") << "Trash" << false << 0;
        QTest::newRow("dated and renamed, redo's first mark") << "date assignment" << true << 0;
        QTest::newRow("EXIF dates, redo's second mark") << "EXIF dates" << true << 1;
        QTest::newRow("Trash, redo's first mark") << "Trash" << true << 0;
    }

    // The marks are written after the files; when one cannot be (a full disk), the
    // run stops there, the step is not marked, and the next run finds the file
    // already back, marks it and goes on: undo and redo still work both ways.
    void fullDiskWhileMarking()
    {
        QFETCH(QString, change);
        QFETCH(bool, redoing);
        QFETCH(int, marks);
        const QStringList files{photo(QStringLiteral("a.jpg")),
                                photo(QStringLiteral("b.jpg"), {120, 80})};
        QVERIFY(!files.contains(QString()));
        const Snapshot original = snapshot(m_dir->path());
        {
            const JournalStepScope step(QStringLiteral("Change 2 files"));
            for (const QString &file : files)
                QCOMPARE(changes().value(change)(step.handle(), file), QString());
        }
        const Snapshot changed = snapshot(m_dir->path());
        // A redo needs an undone step, so this undo goes through the ordinary journal, and its
        // marks do not count against the limit.
        if (redoing)
            QCOMPARE(reasons(undo()), QStringList());

        // A second journal object on the same folder. What it managed to write before the refusal
        // is what the recorder's journal finds in the next run.
        UndoRunner full(std::make_shared<FullDiskJournal>(m_journalFolder, marks));
        const JournalOutcome cut = redoing ? full.redoNext() : full.undoLast();
        QVERIFY(!cut.complete);
        QVERIFY2(cut.error.contains(QLatin1String("No space left on device")),
                 qPrintable(cut.error));
        // The files themselves gave no trouble, so the failure is reported in cut.error and no
        // file is listed as left alone.
        QCOMPARE(reasons(cut), QStringList());
        // The step keeps the state it had before the cut run: not undone when an undo was cut,
        // still undone when a redo was cut, which is just the value of `redoing`.
        QCOMPARE(journal()->step(cut.stepId)->undone, redoing);

        // The same direction again, now with room on the disk; after it the opposite direction has
        // to work as well.
        JournalOutcome outcome = redoing ? redo() : undo();
        QCOMPARE(reasons(outcome), QStringList());
        QVERIFY(outcome.complete);
        QCOMPARE(snapshot(m_dir->path()), redoing ? changed : original);
        outcome = redoing ? undo() : redo();
        QCOMPARE(reasons(outcome), QStringList());
        QCOMPARE(snapshot(m_dir->path()), redoing ? original : changed);
    }

    void undoMeetsSomethingElseInTheFilesPlace_data()
    {
        // The first three rows put something else in b.jpg's place. The two "blob" rows leave
        // b.jpg as the step left it and spoil the kept copy in the journal instead.
        QTest::addColumn<QString>("planted");
        QTest::addColumn<QString>("reason");
        QTest::newRow("pipe") << "fifo" << "no longer a regular file";
        QTest::newRow("link to an identical copy elsewhere") << "symlink" << "symbolic link";
        QTest::newRow("directory") << "directory" << "no longer a regular file";
        QTest::newRow("kept copy is a link to an endless device") << "blob" << "missing or damaged";
        QTest::newRow("kept copy of another size") << "blob-size" << "missing or damaged";
    }

    // Undo never waits on a pipe, never writes through a link it meets and never
    // reads more than the kept copy's recorded size; that file is left alone,
    // named, and the other file of the step is still put back.
    void undoMeetsSomethingElseInTheFilesPlace()
    {
        QFETCH(QString, planted);
        QFETCH(QString, reason);
        const QString a = photo(QStringLiteral("a.jpg"));
        // Another picture, so that its kept copy is its own.
        const QString b = photo(QStringLiteral("b.jpg"), {120, 80});
        const Snapshot original = snapshot(m_dir->path());
        {
            const JournalStepScope step(QStringLiteral("EXIF"));
            for (const QString &file : {a, b})
                QCOMPARE(changes().value(QStringLiteral("EXIF dates"))(step.handle(), file), QString());
        }
        QTemporaryDir elsewhere;
        const QString copy = elsewhere.filePath(QStringLiteral("b.jpg"));
        const QByteArray changedBytes = FixtureFiles::read(b);
        const QByteArray native = QFile::encodeName(b);
        if (planted == QLatin1String("fifo")) {
            QVERIFY(QFile::remove(b));
            QCOMPARE(::mkfifo(native.constData(), 0644), 0);
        } else if (planted == QLatin1String("symlink")) {
            // The very bytes and time, so that only the link itself tells them apart.
            struct stat st {};
            QCOMPARE(::stat(native.constData(), &st), 0);
            QVERIFY(FixtureFiles::write(copy, changedBytes));
            // Copied as timespec values, which carry nanoseconds, so the time of the copy does not
            // differ from that of b.jpg in even the last digits.
            const struct timespec times[2] = {st.st_atim, st.st_mtim};
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(copy).constData(), times, 0), 0);
            // The link can be made only once the name is free, because QFile::link does not
            // replace an existing file.
            QVERIFY(QFile::remove(b));
            QVERIFY(QFile::link(copy, b));
        } else if (planted == QLatin1String("directory")) {
            QVERIFY(QFile::remove(b));
            QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("b.jpg")));
        } else {
            // b.jpg was changed last, so the last change of the step is its own. beforeBlob is the
            // name of the kept copy under the journal's "blobs" folder.
            const JournalStep step = journal()->steps().front();
            const QString blob = m_journalFolder + QStringLiteral("/blobs/")
                                 + step.changes.back().beforeBlob;
            QVERIFY(QFile::remove(blob));
            if (planted == QLatin1String("blob"))
                QVERIFY(QFile::link(QStringLiteral("/dev/zero"), blob));
            else
                QVERIFY(FixtureFiles::write(blob, QByteArray(3, 'x')));
        }

        const JournalOutcome outcome = undo();
        QCOMPARE(outcome.leftAlone.size(), size_t(1));
        QCOMPARE(QFileInfo(outcome.leftAlone.front().path).fileName(), QStringLiteral("b.jpg"));
        QVERIFY2(outcome.leftAlone.front().reason.contains(reason),
                 qPrintable(outcome.leftAlone.front().reason));
        QCOMPARE(snapshot(m_dir->path()).value(QStringLiteral("a.jpg")),
                 original.value(QStringLiteral("a.jpg")));
        // The link must still be a link, and the file it points to must still hold the changed
        // bytes, which shows that undo neither replaced the one nor wrote the old bytes into the
        // other.
        if (planted == QLatin1String("symlink")) {
            QVERIFY(QFileInfo(b).isSymLink());
            QCOMPARE(FixtureFiles::read(copy), changedBytes);
        }
    }

    // A crash after changes were announced but before some were made: what was
    // done is undone, what never happened is passed over without complaint.
    void stepInterruptedInTheMiddle()
    {
        const QString a = photo(QStringLiteral("a.jpg"));
        const QString b = photo(QStringLiteral("b.jpg"));
        const Snapshot original = snapshot(m_dir->path());
        {
            const JournalStepScope step(QStringLiteral("Cut short"));
            // This file's three changes really happen, so undo has real work to do in the same
            // step as the changes that were merely announced for b.jpg.
            QCOMPARE(changes().value(QStringLiteral("date assignment"))(step.handle(), a), QString());
            JournalStepRecorder &recorder = JournalStepRecorder::instance();
            // b's rename and a replacement of it were recorded; then the process died.
            QVERIFY(recorder.beforeRename(step.handle(), b, path(QStringLiteral("b2.jpg"))).recorded());
            // A replacement is announced together with the file that is to take the place, so that
            // file has to exist for the call. It is removed afterwards, and b.jpg itself is never
            // touched.
            const QString half = path(QStringLiteral(".b.jpg.tmp"));
            QVERIFY(FixtureFiles::write(half, "half of a new b"));
            QVERIFY(recorder.beforeReplace(step.handle(), b, half).recorded());
            QFile::remove(half);
        }
        const JournalOutcome outcome = undo();
        QCOMPARE(reasons(outcome), QStringList());
        QCOMPARE(snapshot(m_dir->path()), original);
    }

    // A group's entries are all on the disk before its first rename; a crash in the
    // middle of the renames leaves some replaced and some not, and undo puts back
    // the first and leaves the others as they are.
    void groupCutShortBetweenItsEntriesAndItsRenames()
    {
        const QStringList files{photo(QStringLiteral("a.jpg")),
                                photo(QStringLiteral("b.jpg"), {120, 80}),
                                photo(QStringLiteral("c.jpg"))};
        QVERIFY(!files.contains(QString()));
        const Snapshot original = snapshot(m_dir->path());
        std::vector<JournalStepRecorder::Replacement> replacements;
        for (const QString &file : files) {
            // The leading dot keeps the new versions out of snapshot(), and lying beside the
            // photos they can be moved into place by a plain rename.
            const QString temp =
                siblingName(file, QStringLiteral(".new-") + QFileInfo(file).fileName());
            QVERIFY(QFile::copy(file, temp));
            QVERIFY(FixtureFiles::exiftool(temp, {QStringLiteral("-Headline=New title")}));
            replacements.push_back({file, temp});
        }
        {
            const JournalStepScope step(QStringLiteral("Cut short"));
            // One ticket per replacement, in the order given. As they are the step's first
            // changes, their indexes must be 0, 1 and 2.
            const std::vector<JournalStepRecorder::Ticket> tickets =
                JournalStepRecorder::instance().beforeReplaceAll(step.handle(), replacements);
            QCOMPARE(tickets.size(), size_t(3));
            for (size_t i = 0; i < tickets.size(); ++i) {
                QVERIFY(tickets[i].recorded());
                QCOMPARE(tickets[i].change, int(i));
            }
            // Plays the writer's part for the first photo alone. The other two new versions are
            // deleted, so b.jpg and c.jpg keep their old bytes although the journal has entries
            // for them.
            QVERIFY(::rename(QFile::encodeName(replacements[0].replacement).constData(),
                             QFile::encodeName(files[0]).constData())
                    == 0);
            QFile::remove(replacements[1].replacement);
            QFile::remove(replacements[2].replacement);
        }
        // Makes sure that the first replacement took effect; otherwise the undo below would have
        // nothing to put back.
        QVERIFY(snapshot(m_dir->path()) != original);
        const std::vector<JournalStep> steps = journal()->steps();
        QCOMPARE(steps.size(), size_t(1));
        // All three announced changes are in the journal, although one of them was carried out.
        QCOMPARE(steps.front().changes.size(), size_t(3));
        const JournalOutcome outcome = undo();
        QCOMPARE(reasons(outcome), QStringList());
        QCOMPARE(snapshot(m_dir->path()), original);
    }

    // What undoes one photo of a group cannot be kept: no photo of the group is
    // changed, each says why, and nothing is left behind.
    void aBlobThatCannotBeWrittenLeavesTheWholeGroupAlone()
    {
        const QStringList files{photo(QStringLiteral("a.jpg")),
                                photo(QStringLiteral("b.jpg"), {120, 80}),
                                photo(QStringLiteral("c.jpg"), {64, 48})};
        QVERIFY(!files.contains(QString()));
        const Snapshot original = snapshot(m_dir->path());
        // A folder where b's blob would go: no one, root included, can write it.
        bool ok = false;
        // Finds out the name under which b's head would be kept: the SHA-256 of those bytes, in
        // hex. The three photos differ in size, so that the obstacle sits in the way of b.jpg and
        // not of its neighbours.
        const QByteArray head =
            JournalFileProbe::readBytes(files[1], 0, JournalFileProbe::jpegHeadSize(files[1]), ok);
        QVERIFY(ok);
        const QString blob =
            QString::fromLatin1(QCryptographicHash::hash(head, QCryptographicHash::Sha256).toHex());
        QVERIFY(QDir().mkpath(m_journalFolder + QStringLiteral("/blobs/") + blob));

        QList<ExifWriteResult> results;
        {
            const JournalStepScope step(QStringLiteral("Date 3 files"));
            results = ExifService::writeDatesGroupNow(step.handle(), files, QDateTime(QDate(2011, 3, 13),
                                                                       QTime(14, 0)));
        }
        QCOMPARE(results.size(), 3);
        for (const ExifWriteResult &result : results) {
            // The photos whose own heads could be kept must fail too, with the same message,
            // because the group is changed as a whole or not at all.
            QVERIFY(!result.success());
            QVERIFY2(result.error().contains(QStringLiteral("could not be recorded for undo")),
                     qPrintable(result.error()));
        }
        QCOMPARE(snapshot(m_dir->path()), original);
        // Listed with hidden files, unlike snapshot(), so that a forgotten temporary file with a
        // leading dot would raise the count above 3.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
        QVERIFY(!UndoRunner(journal()).nextUndo());
    }

    void damagedStepsAreSkipped_data()
    {
        // Bytes to add at the end of the step's file, apart from "header" and "version", which are
        // keywords telling the test to alter the first line or the version number.
        QTest::addColumn<QByteArray>("damage");
        QTest::addColumn<bool>("stillUndoable");
        QTest::newRow("last line cut short") << QByteArray("{\"undone\":0,\"bef") << true;
        QTest::newRow("garbage line") << QByteArray("\x01\x02 not json\n") << true;
        // Close to the largest 32-bit int. Taken at its word, as the length of a list of changes,
        // it would ask for some two billion entries; the step has to stay usable instead.
        QTest::newRow("huge change index")
            << QByteArray("{\"change\":2147483000,\"kind\":\"rename\"}\n") << true;
        // The largest signed 64-bit value. Narrowed to a 32-bit int it would turn into -1, so it
        // must be turned away before it serves as an index.
        QTest::newRow("index beyond any integer")
            << QByteArray("{\"change\":9223372036854775807,\"kind\":\"rename\"}\n") << true;
        QTest::newRow("header replaced") << QByteArray("header") << false;
        QTest::newRow("newer version") << QByteArray("version") << false;
    }

    void damagedStepsAreSkipped()
    {
        QFETCH(QByteArray, damage);
        QFETCH(bool, stillUndoable);
        const QString a = photo(QStringLiteral("a.jpg"));
        const QString b = photo(QStringLiteral("b.jpg"));
        QCOMPARE(changes().value(QStringLiteral("rename"))(ownStep, a), QString());
        QCOMPARE(changes().value(QStringLiteral("rename"))(ownStep, b), QString());
        // Each rename was a step of its own, so b.jpg's is step 2; the file name is the step's
        // number padded to 12 digits.
        const QString stepFile = m_journalFolder + QStringLiteral("/steps/000000000002.jsonl");
        QByteArray text = FixtureFiles::read(stepFile);
        QVERIFY(!text.isEmpty());
        if (damage == "header")
            text = "not a header\n" + text.mid(text.indexOf('\n') + 1);
        else if (damage == "version")
            text.replace("\"version\":1", "\"version\":7");
        else
            text += damage;
        QVERIFY(FixtureFiles::write(stepFile, text));

        const std::vector<JournalStep> steps = journal()->steps();
        // A step that cannot be read is still listed, with its problem filled in, so the count is
        // 2 in all rows.
        QCOMPARE(steps.size(), size_t(2));
        QCOMPARE(steps.back().problem.isEmpty(), stillUndoable);
        // With a usable step 2, undo brings back b.jpg and a.jpg stays renamed. With a spoiled one
        // it goes on to step 1 without naming any file, and a.jpg comes back instead.
        const JournalOutcome outcome = undo();
        QCOMPARE(reasons(outcome), QStringList());
        // A damaged step is passed over for the one before it.
        QCOMPARE(QFileInfo::exists(b), stillUndoable);
        QCOMPARE(QFileInfo::exists(a), !stillUndoable);
    }

    void unusableJournalWarnsOnceAndTheChangeGoesAhead_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("newer journal") << "newer";
        QTest::newRow("folder cannot be made") << "blocked";
    }

    void unusableJournalWarnsOnceAndTheChangeGoesAhead()
    {
        QFETCH(QString, how);
        // init() has already opened the recorder on this folder, so the row expects the version to
        // be noticed even when format.json appears after that call.
        if (how == QLatin1String("newer")) {
            QVERIFY(QDir().mkpath(m_journalFolder));
            QVERIFY(FixtureFiles::write(m_journalFolder + QStringLiteral("/format.json"),
                                        "{\"format\":\"tarvik-undo\",\"version\":9}\n"));
        } else {
            // A file where the journal's folder would go: not even root gets past it.
            QVERIFY(FixtureFiles::write(m_data.filePath(QStringLiteral("blocker")), "x"));
            JournalStepRecorder::instance().open(m_data.filePath(QStringLiteral("blocker/undo")));
        }
        QStringList warnings;
        // Catches the warnings in a local list by reference; the handler must therefore not
        // outlive this test, and init() clears it before the next one.
        JournalStepRecorder::instance().setWarningHandler(
            [&warnings](const QString &text) { warnings << text; });
        const QString a = photo(QStringLiteral("a.jpg"));
        const QString b = photo(QStringLiteral("b.jpg"));
        {
            const JournalStepScope step(QStringLiteral("Two renames"));
            QCOMPARE(changes().value(QStringLiteral("rename"))(step.handle(), a), QString());
            QCOMPARE(changes().value(QStringLiteral("rename"))(step.handle(), b), QString());
            // The scope carries the warning too, so the code that made the step can show it, while
            // both renames report success.
            QVERIFY(!step.warning().isEmpty());
        }
        // Two changes in one step, yet a single warning.
        QCOMPARE(warnings.size(), 1);
        QVERIFY(warnings.front().startsWith(QStringLiteral("This change cannot be undone")));
        QVERIFY(QFileInfo::exists(path(QStringLiteral("2011 - a.jpg"))));
        QVERIFY(QFileInfo::exists(path(QStringLiteral("2011 - b.jpg"))));
        QVERIFY(!UndoRunner(journal()).nextUndo());
    }

    void boundedOldestFirst()
    {
        // At most 3 steps; the byte limit of 1 GiB is far beyond what these small photos need, so
        // the step count alone decides.
        journal()->setLimits(3, qint64(1) << 30);
        for (int i = 0; i < 5; ++i) {
            const QString file = photo(QStringLiteral("p%1.jpg").arg(i));
            QCOMPARE(changes().value(QStringLiteral("rename"))(ownStep, file), QString());
        }
        // Renaming p0 to p4 makes five steps. The two oldest are dropped, leaving p2, p3 and p4,
        // with the oldest at the front.
        std::vector<JournalStep> steps = journal()->steps();
        QCOMPARE(steps.size(), size_t(3));
        QCOMPARE(steps.front().name, QStringLiteral("Rename \u201Cp2.jpg\u201D"));

        // A size cap that any kept file exceeds: only the step being recorded stays.
        journal()->setLimits(200, 1);
        // Rotation makes the journal keep bytes of the photo, so one step already exceeds the cap
        // of 1 byte. Recording r1 pushes out r0's step, and the earlier renames are gone as well.
        for (int i = 0; i < 2; ++i) {
            const QString file = photo(QStringLiteral("r%1.jpg").arg(i), {400, 300});
            QCOMPARE(changes().value(QStringLiteral("rotation"))(ownStep, file), QString());
        }
        steps = journal()->steps();
        QCOMPARE(steps.size(), size_t(1));
        QCOMPARE(steps.back().name, QStringLiteral("Change \u201Cr1.jpg\u201D"));
        // The surviving step is over the limit and must still be undoable, so what it kept may not
        // be dropped along with the older steps.
        QCOMPARE(reasons(undo()), QStringList());

        QVERIFY(journal()->clear().ok());
        QVERIFY(journal()->steps().empty());
    }

    void newStepEndsWhatCouldBeRedone()
    {
        const QString a = photo(QStringLiteral("a.jpg"));
        const QString b = photo(QStringLiteral("b.jpg"));
        QCOMPARE(changes().value(QStringLiteral("rename"))(ownStep, a), QString());
        QCOMPARE(undo().files, 1);
        // Confirms that a redo was on offer, so that its absence after the next change means
        // something.
        QVERIFY(UndoRunner(journal()).nextRedo());
        QCOMPARE(changes().value(QStringLiteral("rename"))(ownStep, b), QString());
        QVERIFY(!UndoRunner(journal()).nextRedo());
        // The undone step is removed from the journal, not just hidden from redo: b.jpg's rename
        // is the one step left.
        QCOMPARE(journal()->steps().size(), size_t(1));
    }
};

} // namespace tarvik_tests::undo_journal_test

// Stands outside the namespace, hence the full name. The class has Q_OBJECT and is declared in a
// .cpp file, so the .moc include below is needed; without it the class's meta-object code would be
// missing when linking.
TARVIK_TEST_GUILESS_MAIN(tarvik_tests::undo_journal_test::UndoJournalTest)
#include "undo_journal_test.moc"
