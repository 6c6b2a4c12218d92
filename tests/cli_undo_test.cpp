// tarvik-cli history, undo and redo, end to end: the built program changes and
// restores real files, and shares its journal with the window's code path (the
// same journal and runner, driven here in-process) both ways.

#include "host/file_services.h"
#include "services/writes/journal_step_recorder.h"
#include "services/writes/journal_step_scope.h"
#include "services/writes/undo_runner.h"
#include "support/cli_run.h"
#include "support/fixture_files.h"
#include "support/test_main.h"

#include <QDir>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

namespace tarvik_tests::cli_undo_test {

using namespace tarvik;

namespace {

// Output is decoded as UTF-8, so tests can compare it with QString text. exitCode starts at -1, so
// a Run nobody filled in cannot pass for a success.
struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Bytes and modified time of every file in the folder.
} // namespace

// Two sides meet here: the child process started by cli(), and the journal and UndoRunner inside
// this process. They share nothing but the disk, namely the photos in m_dir and the journal below
// m_data, so a step seen by both must have been written out by one and read back by the other.
class CliUndoTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_data;
    QTemporaryDir m_config;
    // Held by pointer so that init() can put a new folder in its place. Replacing it destroys the
    // old QTemporaryDir, which removes that test's photos.
    std::unique_ptr<QTemporaryDir> m_dir;

    QString path(const QString &name) const { return m_dir->filePath(name); }

    // The photo folder is handed over with each run, so the tests name photos as plain "a.jpg".
    // XDG_DATA_HOME sends the child's data to m_data instead of the user's own; it must stay the
    // folder init() opens the journal under, or the two sides would no longer see each other's
    // steps.
    Run cli(const QStringList &arguments)
    {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_data.path());
        const CliRun run = CliRun::start(QStringLiteral(TARVIK_CLI), m_dir->path(),
                                         m_config.path(), arguments, environment);
        return {run.exitCode, QString::fromUtf8(run.out), QString::fromUtf8(run.err)};
    }

    QString photo(const QString &name)
    {
        const QString file = FixtureFiles::makeJpeg(m_dir->path(), name);
        // The EXIF date goes in before the modified time is set: exiftool rewrites the file, and
        // in the other order the fixed time below would be lost.
        FixtureFiles::exiftool(file, {QStringLiteral("-DateTimeOriginal=2005:06:07 08:09:10")});
        // A time between two milliseconds, as most file systems keep them.
        FixtureFiles::setModified(file, 1300000000, 677753102);
        return file;
    }

    // Gives the journal the recorder has open at the moment, so it is asked for anew in each test,
    // after init() has opened it.
    std::shared_ptr<UndoJournal> journal() const
    {
        return JournalStepRecorder::instance().journal();
    }

private Q_SLOTS:
    // Qt Test runs this before each test and each data row. Tests count on an empty history: "undo
    // 2" must meet just the steps made in the test itself, and "nothing to undo" must be true.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // The old journal is deleted before the recorder opens the new one; the other way round,
        // the files of the journal just opened would be removed.
        QDir(m_data.filePath(QStringLiteral("tarvik"))).removeRecursively();
        // The journal the window would use: the same data folder.
        JournalStepRecorder::instance().open(m_data.filePath(QStringLiteral("tarvik/undo")));
    }

    // Runs after failed tests as well, so the recorder has left this journal's folder before the
    // next init() deletes it.
    void cleanup() { JournalStepRecorder::instance().open(QString()); }

    void commandLineStepUndoneByTheWindowAndRedoneByTheCommandLine()
    {
        photo(QStringLiteral("a.jpg"));
        photo(QStringLiteral("b.jpg"));
        // Two snapshots serve as references: this one for the state after an undo, and the one
        // taken after the date step for the state after a redo.
        const auto original = FixtureFiles::snapshot(m_dir->path());
        Run run = cli({QStringLiteral("date"), QStringLiteral("2011-03-13"), QStringLiteral("a.jpg"),
                       QStringLiteral("b.jpg")});
        QCOMPARE(run.exitCode, 0);
        const auto dated = FixtureFiles::snapshot(m_dir->path());
        QVERIFY(dated.contains(QStringLiteral("2011-03-13 - a.jpg")));

        run = cli({QStringLiteral("history")});
        QCOMPARE(run.exitCode, 0);
        // The history line holds the file count and the command as it was typed, program name
        // included.
        QVERIFY2(run.out.contains(QStringLiteral("2 files    tarvik-cli date 2011-03-13 a.jpg "
                                                 "b.jpg")),
                 qPrintable(run.out));

        // Undone in this process, while the step was recorded by the child. The history and redo
        // runs that follow are new processes, so they learn of this undo from the journal on disk.
        const JournalOutcome outcome = UndoRunner(journal()).undoLast();
        QCOMPARE(outcome.files, 2);
        QCOMPARE(FixtureFiles::snapshot(m_dir->path()), original);

        run = cli({QStringLiteral("history")});
        // The journal holds a single step, so the mark must close the whole output once the line
        // break is trimmed off.
        QVERIFY(run.out.trimmed().endsWith(QStringLiteral("(undone)")));
        run = cli({QStringLiteral("redo")});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.startsWith(QStringLiteral("redone: tarvik-cli date")), qPrintable(run.out));
        QCOMPARE(FixtureFiles::snapshot(m_dir->path()), dated);
    }

    // Two steps over the same photos, the second on top of the first: undoing the
    // later one rewrites the files, and the earlier one must still know them. The
    // photos' times lie between two milliseconds, where rounding shows.
    void stepsOnTheSameFilesUndoneAndRedoneInTurn_data()
    {
        QTest::addColumn<QStringList>("first");
        QTest::addColumn<QStringList>("second");
        // The nanosecond part of the modified time given to source.jpg. In the rows without
        // copy-dates that file is a bystander, which the snapshots must show unchanged.
        QTest::addColumn<qint64>("sourceNs");
        // Without --no-prefix this step also renames, a.jpg to "2011-03-13 - a.jpg". It can
        // therefore only come second: a later step naming a.jpg would no longer find it. The
        // copy-dates steps placed before it pass --no-prefix for the same reason.
        const QStringList date{QStringLiteral("date"), QStringLiteral("2011-03-13"),
                               QStringLiteral("a.jpg"), QStringLiteral("b.jpg")};
        QTest::newRow("place, then date")
            << QStringList{QStringLiteral("place"), QStringLiteral("48.8584, 2.2945"),
                           QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}
            << date << qint64(677753102);
        // A time that a double in milliseconds turns into ...123000064.
        QTest::newRow("copy dates, then date")
            << QStringList{QStringLiteral("copy-dates"), QStringLiteral("--no-prefix"),
                           QStringLiteral("source.jpg"), QStringLiteral("a.jpg")}
            << date << qint64(123000000);
        // Near 1200000000000 milliseconds, neighbouring doubles lie 1/4096 of a millisecond apart,
        // about 244 ns. A time ending in 677753102 ns falls between two of them, so it survives
        // only if it is carried as whole nanoseconds.
        QTest::newRow("copy dates between milliseconds, then date")
            << QStringList{QStringLiteral("copy-dates"), QStringLiteral("--no-prefix"),
                           QStringLiteral("source.jpg"), QStringLiteral("a.jpg")}
            << date << qint64(677753102);
        // The steps cover different files: a.jpg is changed by both, b.jpg by the second alone.
        // Undoing two steps must take a.jpg back twice and b.jpg once.
        QTest::newRow("title, then place")
            << QStringList{QStringLiteral("title"), QStringLiteral("a.jpg"),
                           QStringLiteral("Harbour")}
            << QStringList{QStringLiteral("place"), QStringLiteral("48.8584, 2.2945"),
                           QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}
            << qint64(677753102);
    }

    void stepsOnTheSameFilesUndoneAndRedoneInTurn()
    {
        QFETCH(QStringList, first);
        QFETCH(QStringList, second);
        QFETCH(qint64, sourceNs);
        photo(QStringLiteral("a.jpg"));
        photo(QStringLiteral("b.jpg"));
        const QString source = photo(QStringLiteral("source.jpg"));
        // The second differs from the 1300000000 that photo() sets, so a copied time cannot be
        // mistaken for the one a.jpg had already.
        QVERIFY(FixtureFiles::setModified(source, 1200000000, long(sourceNs)));
        const auto original = FixtureFiles::snapshot(m_dir->path());
        Run run = cli(first);
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
        // For copy-dates the full time is checked to the nanosecond: 1200000000 s and 677753102 ns
        // make 1200000000677753102. The other commands are checked by the snapshot entry from its
        // first space on, which leaves out the part that changes with the bytes.
        if (first.front() == QStringLiteral("copy-dates")) {
            QCOMPARE(FixtureFiles::modifiedNs(path(QStringLiteral("a.jpg"))),
                     qint64(1200000000) * 1000000000 + sourceNs);
        } else {
            // Neither a place nor a title is a new modified time.
            QCOMPARE(FixtureFiles::snapshot(m_dir->path()).value(QStringLiteral("a.jpg")).section(' ', 1),
                     original.value(QStringLiteral("a.jpg")).section(' ', 1));
        }
        run = cli(second);
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
        // Taken after the second step, as the state that redoing both steps must reach again,
        // names and times included.
        const auto both = FixtureFiles::snapshot(m_dir->path());

        // The newest step goes first. Its undo has to leave the files just as the first step
        // recorded them, or that step would take them for files changed since and leave them
        // alone.
        run = cli({QStringLiteral("undo"), QStringLiteral("2")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
        QCOMPARE(FixtureFiles::snapshot(m_dir->path()), original);
        run = cli({QStringLiteral("redo"), QStringLiteral("2")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
        QCOMPARE(FixtureFiles::snapshot(m_dir->path()), both);
    }

    // A change made again writes the very bytes it wrote before, yet a file of its
    // own with the write's times: undoing it must put those times back, and leave
    // the file as the step below it left it, so that step can be undone too.
    void stackedStepsThatChangeNoByteAreUndoneAndRedone_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QList<QStringList>>("steps");
        const QStringList place{QStringLiteral("place"), QStringLiteral("48.8584, 2.2945"),
                                QStringLiteral("a.jpg")};
        // All steps in these rows name a.jpg, so those that would put a date before the name get
        // --no-prefix; otherwise the next step would miss the file.
        const QStringList exifDates{QStringLiteral("exif-dates"), QStringLiteral("--no-prefix"),
                                    QStringLiteral("a.jpg")};
        const QStringList right{QStringLiteral("rotate"), QStringLiteral("right"),
                                QStringLiteral("a.jpg")};
        const QStringList half{QStringLiteral("rotate"), QStringLiteral("180"),
                               QStringLiteral("a.jpg")};
        const QStringList title{QStringLiteral("title"), QStringLiteral("a.jpg"),
                                QStringLiteral("Harbour")};
        const QStringList date{QStringLiteral("date"), QStringLiteral("--no-prefix"),
                               QStringLiteral("2011-03-13"), QStringLiteral("a.jpg")};
        QTest::newRow("place twice") << QSize(96, 64) << QList<QStringList>{place, place};
        QTest::newRow("EXIF dates twice") << QSize(96, 64) << QList<QStringList>{exifDates, exifDates};
        // One pixel turned is the same picture.
        QTest::newRow("a single pixel turned twice") << QSize(1, 1) << QList<QStringList>{right, right};
        QTest::newRow("turned right, then half a turn")
            << QSize(96, 64) << QList<QStringList>{right, half};
        // Repeats stand both side by side (exifDates twice) and apart (place is first, fifth and
        // last), so a step may find its result already there or changed by others in between.
        QTest::newRow("ten steps, some repeated")
            << QSize(96, 64)
            << QList<QStringList>{place, title, date, half, place, title, exifDates, exifDates,
                                  right, place};
    }

    void stackedStepsThatChangeNoByteAreUndoneAndRedone()
    {
        QFETCH(QSize, size);
        QFETCH(QList<QStringList>, steps);
        const QString a = FixtureFiles::makeJpeg(m_dir->path(), QStringLiteral("a.jpg"), size);
        // The subject and the comment are metadata that no step here names. They are part of the
        // file's bytes, so the snapshots would show it if a step or its undo dropped them.
        QVERIFY(FixtureFiles::exiftool(
            a, {QStringLiteral("-DateTimeOriginal=2005:06:07 08:09:10"),
                QStringLiteral("-XMP-dc:Subject=harbour"), QStringLiteral("-Comment=kept")}));
        // Set last, since exiftool's rewrite above gives the file a new modified time.
        QVERIFY(FixtureFiles::setModified(a, 1000000000, 677753102));
        const auto original = FixtureFiles::snapshot(m_dir->path());
        for (const QStringList &arguments : std::as_const(steps)) {
            const Run run = cli(arguments);
            QVERIFY2(run.exitCode == 0, qPrintable(arguments.join(' ') + run.out + run.err));
        }
        const auto changed = FixtureFiles::snapshot(m_dir->path());
        const QString count = QString::number(steps.size());

        Run run = cli({QStringLiteral("undo"), count});
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
        // One line is expected for each step, so with ten steps ten lines. A step passed over
        // would show here even where the files happened to end up right.
        QCOMPARE(run.out.count(QStringLiteral("undone: ")), steps.size());
        QCOMPARE(FixtureFiles::snapshot(m_dir->path()), original);
        run = cli({QStringLiteral("redo"), count});
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
        QCOMPARE(FixtureFiles::snapshot(m_dir->path()), changed);
    }

    // A name as long as a folder allows is turned and shifted, and taken back.
    void longestNamesAreChangedAndUndone_data()
    {
        QTest::addColumn<QStringList>("change");
        QTest::addColumn<int>("bytes");
        // 255 bytes is the longest single name that ext4 and many other file systems take, so
        // nothing can be appended to it for a temporary or backup file. 248 leaves room for just
        // seven more.
        for (const int bytes : {248, 255}) {
            QTest::addRow("rotate, %d bytes", bytes)
                << QStringList{QStringLiteral("rotate"), QStringLiteral("right")} << bytes;
            QTest::addRow("shift, %d bytes", bytes)
                << QStringList{QStringLiteral("shift"), QStringLiteral("+1:00:00")} << bytes;
        }
    }

    void longestNamesAreChangedAndUndone()
    {
        QFETCH(QStringList, change);
        QFETCH(int, bytes);
        // An x is one byte in UTF-8, so characters and bytes agree: for 255, 251 times x and the
        // four of ".jpg".
        const QString name = QString(bytes - 4, QLatin1Char('x')) + QStringLiteral(".jpg");
        // exiftool's own temporary name would not fit beside it: made short, then named.
        QVERIFY(QFile::rename(photo(QStringLiteral("short.jpg")), path(name)));
        QVERIFY(FixtureFiles::setModified(path(name), 1300000000, 677753102));
        const auto original = FixtureFiles::snapshot(m_dir->path());
        Run run = cli(change + QStringList{name});
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
        QVERIFY(FixtureFiles::snapshot(m_dir->path()) != original);
        // Neither command may rename the file or leave a second one beside it.
        QCOMPARE(FixtureFiles::snapshot(m_dir->path()).keys(), QStringList{name});
        run = cli({QStringLiteral("undo")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
        QCOMPARE(FixtureFiles::snapshot(m_dir->path()), original);
        // QDir::Files alone passes over names that begin with a dot. Hidden is added so that a
        // temporary file left behind is counted too.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Hidden | QDir::Files).size(), 1);
    }

    // ext4 keeps no time before 1901-12-13: a shift to 1900 says so beforehand,
    // moves the EXIF dates, and records the time the disk kept, so undo works.
    void timesTheDiskCannotHoldAreSaidAndUndone()
    {
        // Finds out by trying whether this disk clamps old times: it sets 1900-01-01 on a scratch
        // file and reads the time back. The scratch file is gone before the snapshot is taken.
        const QString probe = m_dir->filePath(QStringLiteral("probe"));
        QVERIFY(FixtureFiles::write(probe, "probe"));
        QVERIFY(FixtureFiles::setModified(probe, -2208988800, 0)); // 1900-01-01
        const bool clamps = FixtureFiles::modifiedNs(probe) != qint64(-2208988800) * 1000000000;
        QFile::remove(probe);
        if (!clamps)
            QSKIP("this file system holds times before 1901");
        const QString a = photo(QStringLiteral("a.jpg"));
        // The offset ties the EXIF time to UTC, so it is the same moment as the modified time set
        // next, whatever time zone the machine is in.
        QVERIFY(FixtureFiles::exiftool(a, {QStringLiteral("-DateTimeOriginal=1902:01:01 12:00:00"),
                                           QStringLiteral("-OffsetTimeOriginal=+00:00")}));
        QVERIFY(FixtureFiles::setModified(a, -2145873600, 677753102)); // 1902-01-01 12:00 UTC
        const auto original = FixtureFiles::snapshot(m_dir->path());

        // The "--" ends the options, so the leading minus is read as part of the amount. 730 days
        // are 1900 and 1901 together, neither a leap year, so 1902-01-01 12:00 becomes 1900-01-01
        // 12:00. In seconds that is -2208945600, below the -2147483648 (1901-12-13 20:45:52 UTC)
        // named in the message.
        Run run = cli({QStringLiteral("shift"), QStringLiteral("--"), QStringLiteral("-730:00:00:00"),
                       QStringLiteral("a.jpg")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
        QVERIFY2(run.out.contains(QStringLiteral("-> 1900-01-01 12:00:00 (UTC+00:00), its file "
                                                 "times kept as 1901-12-13 20:45:52 UTC (the "
                                                 "nearest its disk holds)")),
                 qPrintable(run.out));
        // With -s3 exiftool prints the bare value. The EXIF date has moved the whole way, although
        // the file's time stopped at the limit.
        QCOMPARE(FixtureFiles::exiftoolOutput({QStringLiteral("-s3"),
                                               QStringLiteral("-DateTimeOriginal"), a})
                     .trimmed(),
                 QByteArray("1900:01:01 12:00:00"));
        run = cli({QStringLiteral("undo")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
        QCOMPARE(FixtureFiles::snapshot(m_dir->path()), original);
    }

    void windowStepsUndoneByTheCommandLine()
    {
        const QString a = photo(QStringLiteral("a.jpg"));
        const QString b = photo(QStringLiteral("b.jpg"));
        const auto original = FixtureFiles::snapshot(m_dir->path());
        // The scope ends with each turn of the loop, so each rename becomes a step of its own with
        // its own title. One scope around the loop would leave a single step, and "undo 2" would
        // have no second one.
        for (const QString &file : {a, b}) {
            const JournalStepScope step(QStringLiteral("Rename ") + QFileInfo(file).fileName());
            QVERIFY(FileServices().renameFile(step.handle(), file, file + QStringLiteral(".old")).isSuccess());
        }
        const Run run = cli({QStringLiteral("undo"), QStringLiteral("2")});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QStringLiteral("undone: Rename b.jpg (1 file)\n"
                                         "undone: Rename a.jpg (1 file)\n"));
        QCOMPARE(FixtureFiles::snapshot(m_dir->path()), original);
    }

    void exitStatusAndLines_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("err");
        // Status 1 means the command was understood but there was nothing to do; status 2, further
        // down, means it was called wrongly.
        QTest::newRow("nothing to undo") << QStringList{QStringLiteral("undo")} << 1
                                         << "tarvik-cli: nothing to undo\n";
        QTest::newRow("nothing to redo") << QStringList{QStringLiteral("redo")} << 1
                                         << "tarvik-cli: nothing to redo\n";
        QTest::newRow("not a number")
            << QStringList{QStringLiteral("undo"), QStringLiteral("two")} << 2
            << "tarvik-cli: undo: N must be a whole number of at least 1\n"
               "Try 'tarvik-cli undo --help'.\n";
    }

    void exitStatusAndLines()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, err);
        const Run run = cli(arguments);
        QCOMPARE(run.exitCode, exitCode);
        // The whole error text is compared, so an extra or missing line fails as well.
        QCOMPARE(run.err, err);
    }

    void fileChangedSinceIsNamedWithItsReason()
    {
        const QString a = photo(QStringLiteral("a.jpg"));
        const QString b = photo(QStringLiteral("b.jpg"));
        // --no-prefix keeps the names, so the paths in a and b stay valid after the step.
        QCOMPARE(cli({QStringLiteral("date"), QStringLiteral("--no-prefix"), QStringLiteral("2011"),
                      QStringLiteral("a.jpg"), QStringLiteral("b.jpg")})
                     .exitCode,
                 0);
        // The four added bytes change the size, which is the reason the message has to give.
        QVERIFY(FixtureFiles::write(b, FixtureFiles::read(b) + "more"));
        const QByteArray later = FixtureFiles::read(b);

        const Run run = cli({QStringLiteral("undo")});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err, QStringLiteral("tarvik-cli: %1: left alone, it was changed since (its "
                                         "size differs)\n")
                              .arg(b));
        // A refused undo must not touch the later content.
        QCOMPARE(FixtureFiles::read(b), later);
    }

    // Bytes and dates went back, the name could not: the line says both.
    void partlyUndoneFileIsNamedWithWhatWentBack()
    {
        const QString a = photo(QStringLiteral("a.jpg"));
        // The step moves the photo to "2011-03-13 - a.jpg" and so frees the name a.jpg, which the
        // next write gives to an unrelated file.
        QCOMPARE(cli({QStringLiteral("date"), QStringLiteral("2011-03-13"), QStringLiteral("a.jpg")})
                     .exitCode,
                 0);
        QVERIFY(FixtureFiles::write(a, "a newer a.jpg"));

        const Run run = cli({QStringLiteral("undo")});
        QCOMPARE(run.exitCode, 1);
        // A file that went back only in part is not counted, hence 0 files.
        QCOMPARE(run.out, QStringLiteral("not all undone: tarvik-cli date 2011-03-13 a.jpg "
                                         "(0 files)\n"));
        QCOMPARE(run.err, QStringLiteral("tarvik-cli: %1: partly undone: its dates and content "
                                         "put back, not its name: its old name \u201Ca.jpg\u201D "
                                         "is now taken by another file\n")
                              .arg(path(QStringLiteral("2011-03-13 - a.jpg"))));
        QCOMPARE(FixtureFiles::read(a), QByteArray("a newer a.jpg"));
    }

    void clearForgetsEverything()
    {
        const QString a = photo(QStringLiteral("a.jpg"));
        QVERIFY(FileServices()
                    .renameFile(JournalStepHandle::ownStep(), a, a + QStringLiteral(".x"))
                    .isSuccess());
        Run run = cli({QStringLiteral("history"), QStringLiteral("--clear")});
        QCOMPARE(run.exitCode, 0);
        run = cli({QStringLiteral("history")});
        QCOMPARE(run.out, QString());
        // The child cleared the history, yet this process has had its journal open since init().
        // It must notice the change and offer no step.
        QVERIFY(!UndoRunner(journal()).nextUndo());
    }
};

} // namespace tarvik_tests::cli_undo_test

TARVIK_TEST_GUILESS_MAIN(tarvik_tests::cli_undo_test::CliUndoTest)
#include "cli_undo_test.moc"
