/*
 * Runs the program named by TARVIK_CLI on folders of identical JPEGs and reads the files back to
 * see what interrupted or competing runs leave behind. One seed photo is made first and its bytes
 * kept; each round rebuilds its folder from them, so no round inherits the state of the one
 * before. The place and date tests time one undisturbed run, then draw random kill delays from
 * that span. The last test starts both commands together and holds each to its own error output.
 */
#include "services/metadata/exif_service.h"
#include "support/fixture_files.h"
#include "support/test_main.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace tarvik_tests::cli_durability_test {

using namespace tarvik;

namespace {

constexpr int photoCount = 40; // more than one group of rewrites
constexpr int rounds = 12;

// The same coordinates as the text given to the place command. Positions read back are compared
// with this value, so change both together.
const GpsLocation tower(48.8584, 2.2945, std::nullopt);

QStringList photoNames()
{
    QStringList names;
    for (int i = 0; i < photoCount; ++i)
        names << QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
    return names;
}

} // namespace

// The writer is killed (SIGKILL) at random moments of a batch; afterwards every
// photo is whole: its old self or its new self, one file under one name, decoding,
// its EXIF readable by us and by exiftool.
class CliDurabilityTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;
    // The seed's bytes with its EXIF date already written; checkWhole takes a file equal to these
    // as the old state.
    QByteArray m_original;

    // A fresh folder of the same photos; the paths in order.
    QStringList freshFolder(const QString &folder)
    {
        // Removing the folder also clears dated names and leftovers of a killed run, which would
        // otherwise upset the file counts.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        QStringList paths;
        for (const QString &name : photoNames()) {
            const QString path = folder + QLatin1Char('/') + name;
            FixtureFiles::write(path, m_original);
            paths << path;
        }
        return paths;
    }

    // Runs the command to its end or until killed after `killAfterMs`; true when killed.
    bool runKilled(const QStringList &arguments, const QString &folder, qint64 killAfterMs)
    {
        QProcess cli;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_root.filePath(QStringLiteral("config")));
        cli.setProcessEnvironment(environment);
        cli.setWorkingDirectory(folder);
        cli.setStandardOutputFile(QProcess::nullDevice());
        cli.setStandardErrorFile(QProcess::nullDevice());
        cli.start(QStringLiteral(TARVIK_CLI), arguments);
        if (!cli.waitForStarted())
            return false;
        // A negative delay skips the timed wait, which is how callers ask for a whole run. A delay
        // of 0 is valid and kills the writer right after its start.
        if (killAfterMs >= 0 && !cli.waitForFinished(int(killAfterMs))) {
            cli.kill();
            // kill() does not wait; without this the caller could read the photos while the writer
            // is still going away.
            cli.waitForFinished();
            return true;
        }
        cli.waitForFinished(60000);
        return false;
    }

    // The photo at `path` decodes, and is byte for byte the original or carries
    // `isNew`'s change with its picture intact.
    void checkWhole(const QString &path, const std::function<bool(const QString &)> &isNew)
    {
        const QByteArray bytes = FixtureFiles::read(path);
        QVERIFY2(!bytes.isEmpty(), qPrintable(path));
        QImage image;
        QVERIFY2(image.loadFromData(bytes, "JPEG"), qPrintable(path));
        if (bytes == m_original)
            return;
        // QVERIFY2 returns from this helper only and the calling test goes on, so callers ask
        // QTest::currentTestFailed() after the call.
        QVERIFY2(isNew(path), qPrintable(path + QStringLiteral(" is neither old nor new")));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        const QString made = FixtureFiles::makeJpeg(m_root.path(), QStringLiteral("seed.jpg"),
                                                    QSize(640, 480));
        QVERIFY(!made.isEmpty());
        // The date must be in the seed before its bytes are kept: the place test expects
        // 2001-02-03 in old and new photos alike.
        QVERIFY(FixtureFiles::exiftool(made, {QStringLiteral("-DateTimeOriginal=2001:02:03 04:05:06")}));
        m_original = FixtureFiles::read(made);
    }

    void placeKilledAtRandomLeavesEveryPhotoWhole()
    {
        const QString folder = m_root.filePath(QStringLiteral("place"));
        QStringList arguments{QStringLiteral("place"), QStringLiteral("48.8584, 2.2945")};
        // How long a whole run takes, to spread the kills over it.
        arguments << freshFolder(folder);
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!runKilled(arguments, folder, -1));
        // bounded(whole) gives 0 to whole - 1, so a run of 900 ms is killed after 0 to 899 ms. The
        // floor of 20 keeps that range from shrinking to nothing when the run is very quick.
        const qint64 whole = std::max<qint64>(timer.elapsed(), 20);
        for (const QString &path : arguments.mid(2))
            QCOMPARE(ExifService::readGpsLocationNow(path), std::optional<GpsLocation>(tower));

        int killed = 0;
        for (int round = 0; round < rounds; ++round) {
            // The same folder gives the same paths again, so `arguments` stays valid without the
            // return value.
            freshFolder(folder);
            // With a late delay the writer may finish first; the round then adds 0 and its photos
            // are checked all the same.
            killed += runKilled(arguments, folder, QRandomGenerator::global()->bounded(whole));
            for (const QString &path : arguments.mid(2)) {
                checkWhole(path, [](const QString &p) {
                    return ExifService::readGpsLocationNow(p) == std::optional<GpsLocation>(tower);
                });
                if (QTest::currentTestFailed())
                    return;
                // The capture date the photo had stays readable either way.
                QCOMPARE(ExifService::readDateTimeOriginalNow(path)->date(), QDate(2001, 2, 3));
            }
            // Nothing visible is left over beside them.
            QCOMPARE(QDir(folder).entryList(QDir::Files).size(), photoCount);
        }
        qInfo("killed the writer in %d of %d rounds", killed, rounds);
        // Reads the last photo of the last round with a second EXIF reader. The expected date is
        // the seed's, whether or not the kill came before this photo's turn.
        const QByteArray exiftool = FixtureFiles::exiftoolOutput(
            {QStringLiteral("-q"), QStringLiteral("-DateTimeOriginal"), QStringLiteral("-s3"),
             arguments.last()});
        QCOMPARE(exiftool.trimmed(), QByteArray("2001:02:03 04:05:06"));
    }

    void dateKilledAtRandomLeavesEveryPhotoWholeUnderOneName()
    {
        const QString folder = m_root.filePath(QStringLiteral("date"));
        QStringList arguments{QStringLiteral("date"), QStringLiteral("2019-07-04")};
        const QStringList paths = freshFolder(folder);
        arguments << paths;
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!runKilled(arguments, folder, -1));
        const qint64 whole = std::max<qint64>(timer.elapsed(), 20);

        for (int round = 0; round < rounds; ++round) {
            freshFolder(folder);
            runKilled(arguments, folder, QRandomGenerator::global()->bounded(whole));
            for (const QString &name : photoNames()) {
                const QString old = folder + QLatin1Char('/') + name;
                const QString dated = folder + QStringLiteral("/2019-07-04 - ") + name;
                // Exactly one of the two names may exist: both would mean a duplicate, neither a
                // lost photo.
                QVERIFY2(QFile::exists(old) != QFile::exists(dated), qPrintable(name));
                const QString path = QFile::exists(old) ? old : dated;
                // Name and content are judged apart: original bytes pass under the dated name, and
                // a new date passes under the old one, so a kill between the two changes is no
                // failure.
                checkWhole(path, [](const QString &p) {
                    const std::optional<QDateTime> date = ExifService::readDateTimeOriginalNow(p);
                    return date && date->date() == QDate(2019, 7, 4);
                });
                if (QTest::currentTestFailed())
                    return;
            }
            // Without QDir::Hidden the list leaves out names that start with a dot.
            QCOMPARE(QDir(folder).entryList(QDir::Files).size(), photoCount);
        }
    }

    // Two writers on the same photos at once: a file may fail in one of them
    // ("changed by another program meanwhile", or gone under its old name), but
    // whatever either reports done is in the photo at the end; nothing is lost.
    void twoWritersAtOnceLoseNothing()
    {
        const QString folder = m_root.filePath(QStringLiteral("two"));
        for (int round = 0; round < 3; ++round) {
            const QStringList paths = freshFolder(folder);
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                               m_root.filePath(QStringLiteral("config")));
            QProcess place;
            QProcess date;
            for (QProcess *cli : {&place, &date}) {
                cli->setProcessEnvironment(environment);
                cli->setWorkingDirectory(folder);
            }
            place.start(QStringLiteral(TARVIK_CLI),
                        QStringList{QStringLiteral("place"), QStringLiteral("48.8584, 2.2945")}
                            + paths);
            date.start(QStringLiteral(TARVIK_CLI),
                       QStringList{QStringLiteral("date"), QStringLiteral("2019-07-04")} + paths);
            // Both writers must have ended before the checks, or a rename could fall between two
            // exists() calls.
            QVERIFY(place.waitForFinished(120000));
            QVERIFY(date.waitForFinished(120000));
            const QByteArray placeErrors = place.readAllStandardError();
            const QByteArray dateErrors = date.readAllStandardError();
            // The checks below take a photo missing from the error text as done, so a failing exit
            // code with no message must not slip by.
            QCOMPARE(place.exitCode() == 0, placeErrors.isEmpty());
            QCOMPARE(date.exitCode() == 0, dateErrors.isEmpty());
            for (const QString &name : photoNames()) {
                const QString old = folder + QLatin1Char('/') + name;
                const QString dated = folder + QStringLiteral("/2019-07-04 - ") + name;
                QVERIFY2(QFile::exists(old) != QFile::exists(dated), qPrintable(name));
                const QString path = QFile::exists(old) ? old : dated;
                const std::optional<QDateTime> when = ExifService::readDateTimeOriginalNow(path);
                // A photo named in the date writer's errors is let off this check. The search also
                // finds the name inside a dated one, such as "2019-07-04 - IMG_0003.jpg".
                if (!dateErrors.contains(name.toUtf8()))
                    QVERIFY2(when && when->date() == QDate(2019, 7, 4), qPrintable(name));
                if (!placeErrors.contains(name.toUtf8()))
                    QVERIFY2(ExifService::readGpsLocationNow(path)
                                 == std::optional<GpsLocation>(tower),
                             qPrintable(name + QLatin1Char(' ') + QString::fromUtf8(placeErrors)));
            }
            QCOMPARE(QDir(folder).entryList(QDir::Files).size(), photoCount);
        }
    }
};

} // namespace tarvik_tests::cli_durability_test

// The class has Q_OBJECT in a .cpp file, so moc's output is included after it.
TARVIK_TEST_GUILESS_MAIN(tarvik_tests::cli_durability_test::CliDurabilityTest)
#include "cli_durability_test.moc"
