// End-to-end tests of tarvik-cli: the built program runs on a temporary folder of
// real files, and the results are checked with exiftool and stat, not with our
// own readers.

#include "exif_test_files.h"
#include "support/cli_run.h"
#include "support/test_main.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

namespace tarvik_tests::cli_commands_test {

using namespace tarvik;

using namespace ExifTestFiles;

namespace {

// What one run of the program left behind, with both output streams decoded from UTF-8.
struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Seconds since the epoch of a file's modified time, as stat reports it.
qint64 statModified(const QString &path)
{
    QProcess stat;
    stat.start(QStringLiteral("stat"), {QStringLiteral("-c"), QStringLiteral("%Y"), path});
    // Waits at most ten seconds. If stat prints no number, the conversion clears ok and the result
    // is -1.
    stat.waitForFinished(10000);
    bool ok = false;
    const qint64 seconds = stat.readAllStandardOutput().trimmed().toLongLong(&ok);
    return ok ? seconds : -1;
}

// With -s3 exiftool prints the bare value without the tag name. A tag ending in "#" asks for the
// raw number, so "Orientation#" gives 6 instead of a description in words.
QString exifText(const QString &path, const QString &tag)
{
    return QString::fromUtf8(
               FixtureFiles::exiftoolOutput({QStringLiteral("-s3"), QStringLiteral("-") + tag, path}))
        .trimmed();
}

// Reads the text in the local time zone, so a time written as the user sees it can be compared
// with the epoch seconds from statModified.
qint64 localSeconds(const QString &text)
{
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss")).toSecsSinceEpoch();
}

} // namespace

class CliCommandsTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Passed to each run as its configuration folder. The init slot does not empty it, so a test
    // that stores preferences has to remove them itself.
    QTemporaryDir m_config;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Runs the program in the test folder with its own (empty) preferences.
    Run cli(const QStringList &arguments)
    {
        // TARVIK_CLI is a string literal set when the test is built. The working folder is the
        // test folder, so tests can name files without a path.
        const CliRun run = CliRun::start(QStringLiteral(TARVIK_CLI), m_dir.path(),
                                         m_config.path(), arguments);
        return {run.exitCode, QString::fromUtf8(run.out), QString::fromUtf8(run.err)};
    }

    // Returns the full path of the new picture. Callers treat an empty string as failure.
    QString jpeg(const QString &name) { return FixtureFiles::makeJpeg(m_dir.path(), name); }

private Q_SLOTS:
    // Qt Test calls this before each test function and each of its data rows, so each starts
    // without the files of the one before. Folders are not removed here, which is why the tests
    // that create one also delete it.
    void init()
    {
        QVERIFY(m_dir.isValid());
        QDir dir(m_dir.path());
        for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden))
            QVERIFY(dir.remove(name));
    }

    void dateBatchWithConflict()
    {
        QVERIFY(!jpeg(QStringLiteral("A.jpg")).isEmpty());
        // This is the name A.jpg would get for that day, so its presence is what causes the
        // conflict.
        QVERIFY(!jpeg(QStringLiteral("2019-07-04 - A.jpg")).isEmpty());
        QVERIFY(!jpeg(QStringLiteral("B.jpg")).isEmpty());
        // Orientation and position are set so that the checks after the run can show that dating a
        // picture leaves its other tags alone.
        QVERIFY(FixtureFiles::exiftool(path(QStringLiteral("B.jpg")),
                         {QStringLiteral("-Orientation#=6"), QStringLiteral("-GPSLatitude=10"),
                          QStringLiteral("-GPSLatitudeRef=N"), QStringLiteral("-GPSLongitude=20"),
                          QStringLiteral("-GPSLongitudeRef=E")}));
        QVERIFY(FixtureFiles::write(path(QStringLiteral("notes.txt")), "notes"));
        // Taken after the setup and before the run, to be compared byte for byte afterwards.
        const QByteArray conflicted = FixtureFiles::read(path(QStringLiteral("A.jpg")));
        const qint64 conflictedModified = statModified(path(QStringLiteral("A.jpg")));

        const Run run = cli({QStringLiteral("date"), QStringLiteral("2019-07-04"),
                             QStringLiteral("A.jpg"), QStringLiteral("B.jpg"),
                             QStringLiteral("notes.txt")});
        // One conflict is enough for exit code 1, although the other two files are dated in the
        // same run.
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.out.contains(QStringLiteral("A.jpg -> CONFLICT")), qPrintable(run.out));
        QVERIFY(run.out.contains(QStringLiteral("B.jpg -> 2019-07-04 - B.jpg")));
        QVERIFY(run.out.trimmed().endsWith(QStringLiteral("Dated 2 files, 1 conflict, 0 failed")));

        // The conflicting file is left exactly as it was.
        QCOMPARE(FixtureFiles::read(path(QStringLiteral("A.jpg"))), conflicted);
        QCOMPARE(statModified(path(QStringLiteral("A.jpg"))), conflictedModified);

        const QString photo = path(QStringLiteral("2019-07-04 - B.jpg"));
        QVERIFY(QFileInfo::exists(photo));
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("B.jpg"))));
        // A day given without a time becomes 14:00:00 local time, in the EXIF date and in the
        // file's modified time alike.
        QCOMPARE(exifText(photo, QStringLiteral("DateTimeOriginal")),
                 QStringLiteral("2019:07:04 14:00:00"));
        QCOMPARE(exifText(photo, QStringLiteral("Orientation#")), QStringLiteral("6"));
        QCOMPARE(exifText(photo, QStringLiteral("GPSLatitude#")), QStringLiteral("10"));
        QCOMPARE(statModified(photo), localSeconds(QStringLiteral("2019-07-04 14:00:00")));

        const QString notes = path(QStringLiteral("2019-07-04 - notes.txt"));
        // A file that is not a picture has no EXIF to write: its bytes stay the same while its
        // name and modified time change.
        QCOMPARE(FixtureFiles::read(notes), QByteArray("notes"));
        QCOMPARE(statModified(notes), localSeconds(QStringLiteral("2019-07-04 14:00:00")));
    }

    void dryRunChangesNothing_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::newRow("dry run") << QStringList{QStringLiteral("--dry-run")};
        QTest::newRow("dry run without prefix")
            << QStringList{QStringLiteral("--dry-run"), QStringLiteral("--no-prefix")};
    }

    void dryRunChangesNothing()
    {
        QFETCH(QStringList, options);
        QVERIFY(!jpeg(QStringLiteral("2001 - Old.jpg")).isEmpty());
        QVERIFY(!jpeg(QStringLiteral("New.jpg")).isEmpty());
        // The list of names shows that nothing was renamed, while the bytes and modified time of
        // New.jpg show that nothing was written.
        const QStringList before = QDir(m_dir.path()).entryList(QDir::Files);
        const QByteArray bytes = FixtureFiles::read(path(QStringLiteral("New.jpg")));
        const qint64 modified = statModified(path(QStringLiteral("New.jpg")));

        const Run run = cli(QStringList{QStringLiteral("date"), QStringLiteral("2019"),
                                        QStringLiteral("2001 - Old.jpg"), QStringLiteral("New.jpg")}
                            + options);
        QCOMPARE(run.exitCode, 0);
        // An old prefix is replaced, giving "2019 - Old.jpg", and with --no-prefix it is taken
        // off, giving "Old.jpg". It is never kept in front of a new one.
        const bool prefix = !options.contains(QStringLiteral("--no-prefix"));
        QVERIFY2(run.out.contains(prefix ? QStringLiteral("2001 - Old.jpg -> 2019 - Old.jpg")
                                         : QStringLiteral("2001 - Old.jpg -> Old.jpg")),
                 qPrintable(run.out));
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), before);
        QCOMPARE(FixtureFiles::read(path(QStringLiteral("New.jpg"))), bytes);
        QCOMPARE(statModified(path(QStringLiteral("New.jpg"))), modified);
        // An override lasts for the run: nothing was stored.
        QVERIFY(QDir(m_config.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));
    }

    // The offset is in seconds and applies to the source's 09:15:30 on 2019-07-04: 3600 gives
    // 10:15:30 the same day, and -86400 gives the same time on 2019-07-03.
    void copyWithOffset_data()
    {
        QTest::addColumn<QString>("offset");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("offsetLine");
        QTest::newRow("one hour later") << QStringLiteral("3600")
                                        << QStringLiteral("2019-07-04 10:15:30")
                                        << QStringLiteral("(offset: +1 hour)");
        QTest::newRow("one day earlier") << QStringLiteral("-86400")
                                         << QStringLiteral("2019-07-03 09:15:30")
                                         << QStringLiteral("(offset: -1 day)");
    }

    void copyWithOffset()
    {
        QFETCH(QString, offset);
        QFETCH(QString, expected);
        QFETCH(QString, offsetLine);
        QVERIFY(!jpeg(QStringLiteral("source.jpg")).isEmpty());
        QVERIFY(!jpeg(QStringLiteral("Beach.jpg")).isEmpty());
        // Give the source known created and modified times through the program.
        QCOMPARE(cli({QStringLiteral("date"), QStringLiteral("2019-07-04"),
                      QStringLiteral("--no-prefix"), QStringLiteral("--at"),
                      QStringLiteral("2019-07-04 09:15:30"), QStringLiteral("source.jpg")})
                     .exitCode,
                 0);

        // The offset is a separate argument, so "-86400" has to be taken as the value of --offset
        // and not as an option of its own.
        const Run run = cli({QStringLiteral("copy-dates"), QStringLiteral("source.jpg"),
                             QStringLiteral("Beach.jpg"), QStringLiteral("--offset"), offset});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains(offsetLine), qPrintable(run.out + run.err));

        // The first ten characters are the day, so the prefix follows the shifted date: for -86400
        // the file becomes "2019-07-03 - Beach.jpg".
        const QString target = path(expected.left(10) + QStringLiteral(" - Beach.jpg"));
        QVERIFY2(QFileInfo::exists(target), qPrintable(run.out));
        QCOMPARE(statModified(target), localSeconds(expected));
        QString exifExpected = expected;
        // EXIF writes dates with colons, so the dashes at positions 4 and 7 are replaced:
        // "2019-07-04 10:15:30" becomes "2019:07:04 10:15:30".
        exifExpected.replace(4, 1, QLatin1Char(':')).replace(7, 1, QLatin1Char(':'));
        QCOMPARE(exifText(target, QStringLiteral("DateTimeOriginal")), exifExpected);
        // The source keeps its own dates.
        QCOMPARE(statModified(path(QStringLiteral("source.jpg"))),
                 localSeconds(QStringLiteral("2019-07-04 09:15:30")));
    }

    void settingsComeFromTheUsersPreferences()
    {
        // Must be the place and name under the configuration folder where the program looks for
        // its preferences; the folder does not exist yet and is created first.
        const QString settings = m_config.filePath(QStringLiteral("Tarvik/Tarvik.conf"));
        QVERIFY(QDir().mkpath(QFileInfo(settings).path()));
        // Both values have to differ from what a run without preferences does, or the test could
        // not tell that the file was read.
        const QByteArray stored = "[boolean]\nprepend_date=false\n\n"
                                  "[integer]\nfile_date_drag_offset_seconds=60\n";
        QVERIFY(FixtureFiles::write(settings, stored));
        QVERIFY(!jpeg(QStringLiteral("2001 - Old.jpg")).isEmpty());
        QVERIFY(!jpeg(QStringLiteral("Target.jpg")).isEmpty());

        const Run dated = cli({QStringLiteral("date"), QStringLiteral("2019-07-04"),
                               QStringLiteral("2001 - Old.jpg")});
        QCOMPARE(dated.exitCode, 0);
        // With prepend_date=false the run acts as if --no-prefix were given, so the old "2001 - "
        // is removed and no new prefix is added.
        QVERIFY(QFileInfo::exists(path(QStringLiteral("Old.jpg"))));

        // Relies on the run before it: Old.jpg exists under that name and carries 14:00:00. The
        // stored 60 seconds are added without an --offset option, which gives 14:01:00.
        const Run copied =
            cli({QStringLiteral("copy-dates"), QStringLiteral("Old.jpg"),
                 QStringLiteral("Target.jpg")});
        QCOMPARE(copied.exitCode, 0);
        QVERIFY2(copied.out.contains(QStringLiteral("(offset: +1 minute)")),
                 qPrintable(copied.out));
        QVERIFY(QFileInfo::exists(path(QStringLiteral("Target.jpg"))));
        QCOMPARE(statModified(path(QStringLiteral("Target.jpg"))),
                 localSeconds(QStringLiteral("2019-07-04 14:01:00")));
        // Reading the preferences must not rewrite them, so the file is compared byte for byte.
        QCOMPARE(FixtureFiles::read(settings), stored);
        // Leaves the configuration folder without settings, so that later tests run on the
        // defaults again.
        QVERIFY(QFile::remove(settings));
    }

    void placeOnJpegAndPng_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("keepsModified");
        // Without an option the modified time is put back after the write; --touch-modified lets
        // it move on.
        QTest::newRow("preference default") << QStringList{} << true;
        QTest::newRow("touch modified") << QStringList{QStringLiteral("--touch-modified")} << false;
    }

    void placeOnJpegAndPng()
    {
        QFETCH(QStringList, options);
        QFETCH(bool, keepsModified);
        const QString photo = jpeg(QStringLiteral("photo.jpg"));
        QVERIFY(!photo.isEmpty());
        // The modified time is set far in the past so that a touched file is clearly later. With a
        // time of just now, both could fall into the same second.
        QVERIFY(FixtureFiles::exiftool(photo, {QStringLiteral("-DateTimeOriginal=2018:05:01 10:00:00"),
                                 QStringLiteral("-FileModifyDate=2020:01:02 03:04:05")}));
        const qint64 modified = statModified(photo);
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(path(QStringLiteral("pic.png")), "PNG"));
        const QByteArray png = FixtureFiles::read(path(QStringLiteral("pic.png")));

        // The position is one argument of latitude, longitude and altitude. It starts with a minus
        // sign and still must not be read as an option.
        const Run run = cli(QStringList{QStringLiteral("place"),
                                        QStringLiteral("-33.8568, 151.2153, 35"),
                                        QStringLiteral("photo.jpg"), QStringLiteral("pic.png")}
                            + options);
        // The PNG is refused, which makes the run fail with 1, but the JPEG named beside it is
        // still placed.
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("pic.png: GPS can only be written to JPEG files")),
                 qPrintable(run.err));
        // Counting the newlines shows that the refusal is the single line on the error stream.
        QCOMPARE(run.err.count(QLatin1Char('\n')), 1);
        QVERIFY(run.out.contains(QStringLiteral("placed: photo.jpg")));

        const QJsonObject tags = ExifTestFiles::tags(photo);
        // The sign is not stored in the number: -33.8568 is written as 33.8568 with the reference
        // "S".
        QCOMPARE(tags.value(QStringLiteral("GPS:GPSLatitudeRef")).toString(), QStringLiteral("S"));
        // EXIF keeps coordinates as fractions, so the value read back is compared within a small
        // tolerance instead of exactly.
        QVERIFY(qAbs(tags.value(QStringLiteral("GPS:GPSLatitude")).toDouble() - 33.8568) < 1e-6);
        QVERIFY(qAbs(tags.value(QStringLiteral("GPS:GPSLongitude")).toDouble() - 151.2153) < 1e-6);
        QCOMPARE(tags.value(QStringLiteral("GPS:GPSAltitude")).toDouble(), 35.0);
        QCOMPARE(exifText(photo, QStringLiteral("DateTimeOriginal")),
                 QStringLiteral("2018:05:01 10:00:00"));
        // The time before the run is from 2020, so after a touching write the new one must be
        // greater.
        if (keepsModified)
            QCOMPARE(statModified(photo), modified);
        else
            QVERIFY(statModified(photo) > modified);
        QCOMPARE(FixtureFiles::read(path(QStringLiteral("pic.png"))), png);
    }

    void infoJson()
    {
        const QString photo = jpeg(QStringLiteral("photo.jpg"));
        QVERIFY(FixtureFiles::exiftool(photo, {QStringLiteral("-DateTimeOriginal=2021:08:15 09:30:05"),
                                 QStringLiteral("-GPSLatitude=48.8584"),
                                 QStringLiteral("-GPSLatitudeRef=N"),
                                 QStringLiteral("-GPSLongitude=2.2945"),
                                 QStringLiteral("-GPSLongitudeRef=E"),
                                 QStringLiteral("-IPTC:Headline=Tower")}));
        const Run run = cli({QStringLiteral("info"), QStringLiteral("--json"),
                             QStringLiteral("photo.jpg")});
        QCOMPARE(run.exitCode, 0);
        const QJsonObject object = QJsonDocument::fromJson(run.out.toUtf8()).object();
        // The count includes fields without a value. They are written as null and not left out, so
        // a reader of the output finds the same keys for each picture.
        QCOMPARE(object.keys().size(), 9);
        // QJsonValue::isNull is false for a missing key, so this checks that the key is there and
        // holds null.
        QVERIFY(object.value(QStringLiteral("exifOffset")).isNull());
        // The file was named relative to the working folder, but the output gives its full path.
        QCOMPARE(object.value(QStringLiteral("path")).toString(), photo);
        // A local time without a zone or offset at the end. The modified time is that of the run,
        // so its form is checked and not its value.
        const QRegularExpression localTime(
            QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$"));
        QVERIFY(localTime.match(object.value(QStringLiteral("modified")).toString()).hasMatch());
        QCOMPARE(object.value(QStringLiteral("exifDate")).toString(),
                 QStringLiteral("2021-08-15T09:30:05"));
        const QJsonObject gps = object.value(QStringLiteral("gps")).toObject();
        // The label has six decimals for both numbers, so 48.8584 becomes 48.858400.
        QCOMPARE(gps.value(QStringLiteral("label")).toString(),
                 QStringLiteral("48.858400, 2.294500"));
        QVERIFY(gps.value(QStringLiteral("altitude")).isNull());
        // The title comes from the IPTC Headline set above.
        QCOMPARE(object.value(QStringLiteral("title")).toString(), QStringLiteral("Tower"));
        QVERIFY(object.value(QStringLiteral("caption")).isNull());
    }

    void listShowsTheProgramsView()
    {
        // Four entries are made in an order that differs from the expected listing, so the sorting
        // is tested as well.
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("Photos")));
        QVERIFY(FixtureFiles::write(path(QStringLiteral("b.txt")), "b"));
        QVERIFY(FixtureFiles::write(path(QStringLiteral(".hidden")), "h"));
        QVERIFY(FixtureFiles::write(path(QStringLiteral("1999 - a.txt")), "a"));
        const Run run = cli({QStringLiteral("list"), QStringLiteral(".")});
        QCOMPARE(run.exitCode, 0);
        QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Three lines for four entries: the name starting with a dot is not listed.
        QCOMPARE(lines.size(), 3);
        // The folder comes before the files although "P" sorts after "1", and it shows "--" in
        // place of a size.
        QVERIFY(lines[0].startsWith(QStringLiteral("Photos\tFolder\t--\t")));
        const QStringList dated = lines[1].split(QLatin1Char('\t'));
        QCOMPARE(dated.size(), 7);
        QCOMPARE(dated[0], QStringLiteral("1999 - a.txt"));
        QCOMPARE(dated[2], QStringLiteral("1 B"));
        // A prefix holding a year alone is shown as a full day in the middle of that year: 1999
        // becomes 1999-07-01.
        QCOMPARE(dated[5], QStringLiteral("1999-07-01"));
        QCOMPARE(dated[6], QStringLiteral("!"));
        QVERIFY(lines[2].startsWith(QStringLiteral("b.txt\tTXT File\t1 B\t")));
        // Removed here because init deletes files and no folders. rmdir works on an empty folder
        // only.
        QVERIFY(QDir(m_dir.path()).rmdir(QStringLiteral("Photos")));
    }

    // A name holding a newline, a tab or a backslash stays one field of one line.
    void listKeepsEachNameOnOneLine()
    {
        // The name holds a real newline, tab and backslash. In the listing each must appear as two
        // characters: \n, \t and \\.
        QVERIFY(FixtureFiles::write(path(QStringLiteral("two\nlines\t\\.txt")), "x"));
        const Run run = cli({QStringLiteral("list"), QStringLiteral(".")});
        QCOMPARE(run.exitCode, 0);
        // Keeps the lines that contain "lines". If the newline were printed as it is, the name
        // would be split and the line found here would begin with "lines" instead of "two".
        const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                      .filter(QStringLiteral("lines"));
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].startsWith(QStringLiteral("two\\nlines\\t\\\\.txt\tTXT File")),
                 qPrintable(lines[0]));
        QVERIFY(QFile::remove(path(QStringLiteral("two\nlines\t\\.txt"))));
    }

    // A write refused by the file itself fails the run with one line naming the
    // file and the reason, and leaves the file as it was.
    void readOnlyJpegFails_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("summary");
        // The date and exif-dates rows pass --no-prefix, so the wanted name is Locked.jpg itself
        // and the failure comes from the write and not from a rename.
        QTest::newRow("date")
            << QStringList{QStringLiteral("date"), QStringLiteral("--no-prefix"),
                           QStringLiteral("2019"), QStringLiteral("Locked.jpg")}
            << "Locked.jpg: EXIF dates not written: The file is read-only"
            << "Dated 0 files, 0 conflicts, 1 failed";
        // The summary goes on with the position, so just its beginning is compared.
        QTest::newRow("place")
            << QStringList{QStringLiteral("place"), QStringLiteral("1, 2"),
                           QStringLiteral("Locked.jpg")}
            << "Locked.jpg: The file is read-only" << "Placed 0 files at";
        QTest::newRow("exif-dates")
            << QStringList{QStringLiteral("exif-dates"), QStringLiteral("--no-prefix"),
                           QStringLiteral("Locked.jpg")}
            << "Locked.jpg: EXIF dates not written: The file is read-only"
            << "Applied EXIF dates to 0 files, 1 error";
    }

    void readOnlyJpegFails()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        QFETCH(QString, summary);
        const QString photo = jpeg(QStringLiteral("Locked.jpg"));
        // Gives exif-dates a date to apply; without one, that row would not get as far as the
        // write that must fail. It has to happen before the file is made read-only.
        QVERIFY(FixtureFiles::exiftool(photo, {QStringLiteral("-DateTimeOriginal=2019:01:01 10:00:00")}));
        QVERIFY(QFile::setPermissions(photo, QFile::ReadOwner | QFile::ReadGroup));
        const QByteArray before = FixtureFiles::read(photo);
        const qint64 modified = statModified(photo);

        const Run run = cli(arguments);
        // Write permission is given back right after the run, before a failed check can return.
        // Changing permissions does not alter the modified time compared below.
        QFile::setPermissions(photo, QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(run.exitCode, 1);
        // Compared as a whole, so a second line or a different ending fails the test.
        QCOMPARE(run.err, QStringLiteral("tarvik-cli: ") + message + QLatin1Char('\n'));
        QVERIFY2(run.out.contains(summary), qPrintable(run.out));
        QCOMPARE(FixtureFiles::read(photo), before);
        QCOMPARE(statModified(photo), modified);
    }

    // The rows follow one rule for the exit code: 2 when the command line itself makes no sense, 1
    // when it is well formed but a file or folder it names cannot be used.
    void badInput_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("unparsable bucket")
            << QStringList{QStringLiteral("date"), QStringLiteral("2019-13"),
                           QStringLiteral("a.jpg")}
            << 2 << QStringLiteral("\"2019-13\" is not a date bucket");
        // With commas as decimal signs the text splits into four numbers, 48, 8584, 2 and 2945,
        // which do not form a position.
        QTest::newRow("unparsable coordinate")
            << QStringList{QStringLiteral("place"), QStringLiteral("48,8584, 2,2945"),
                           QStringLiteral("a.jpg")}
            << 2 << QStringLiteral("is not a position");
        QTest::newRow("bad time")
            << QStringList{QStringLiteral("date"), QStringLiteral("2019"), QStringLiteral("--at"),
                           QStringLiteral("yesterday"), QStringLiteral("a.jpg")}
            << 2 << QStringLiteral("\"yesterday\" is not a time");
        // A good file stands before the missing one, so the test can check that the good one is
        // still reported.
        QTest::newRow("missing file")
            << QStringList{QStringLiteral("info"), QStringLiteral("a.jpg"),
                           QStringLiteral("gone.jpg")}
            << 1 << QStringLiteral("gone.jpg: no such file");
        // The file is there, but its name is bytes that are no UTF-8 (U+FFFD stands
        // for the byte 0xFF here, which the program is given as it is).
        QTest::newRow("name not valid UTF-8")
            << QStringList{QStringLiteral("info"), QStringLiteral("a.jpg"),
                           QStringLiteral("bad\uFFFD.jpg")}
            << 1 << QStringLiteral("bad\uFFFD.jpg: the name is not valid UTF-8");
        // The folder "sub" and the file fake.jpg of the next row are made by the badInput test
        // before it starts the program.
        QTest::newRow("folder for a file")
            << QStringList{QStringLiteral("date"), QStringLiteral("2019"), QStringLiteral("sub")}
            << 1 << QStringLiteral("sub: is a folder, not a file");
        QTest::newRow("JPEG name, other content")
            << QStringList{QStringLiteral("place"), QStringLiteral("1, 2"),
                           QStringLiteral("fake.jpg")}
            << 1 << QStringLiteral("fake.jpg: not a JPEG image inside");
        QTest::newRow("missing folder")
            << QStringList{QStringLiteral("list"), QStringLiteral("nowhere")}
            << 1 << QStringLiteral("nowhere: Directory does not exist");
        QTest::newRow("file for a folder")
            << QStringList{QStringLiteral("list"), QStringLiteral("a.jpg")}
            << 1 << QStringLiteral("a.jpg: is a file, not a folder");
        QTest::newRow("unknown command") << QStringList{QStringLiteral("frobnicate")} << 2
                                         << QStringLiteral("unknown command");
        // The message is matched on the option's name alone, so the wording around it is left
        // open.
        QTest::newRow("unknown option")
            << QStringList{QStringLiteral("list"), QStringLiteral("--colour"), QStringLiteral(".")}
            << 2 << QStringLiteral("colour");
        QTest::newRow("both modified options")
            << QStringList{QStringLiteral("place"), QStringLiteral("--keep-modified"),
                           QStringLiteral("--touch-modified"), QStringLiteral("1, 2"),
                           QStringLiteral("a.jpg")}
            << 2 << QStringLiteral("exclude each other");
    }

    // What a run tells beside the files: its version, a file named twice done once,
    // a run that did nothing at all reported as not done.
    void whatARunTells_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        // Stops after "1." so that a change of the minor version does not break the test.
        QTest::newRow("version") << QStringList{QStringLiteral("--version")} << 0
                                 << QStringLiteral("tarvik-cli 1.") << QString();
        // "a.jpg" and "./a.jpg" lead to the same file. Turning it once for each spelling would
        // rotate it by 180 degrees, so the output must show one turn and count one file.
        QTest::newRow("a file named twice, by two spellings")
            << QStringList{QStringLiteral("rotate"), QStringLiteral("right"),
                           QStringLiteral("a.jpg"), QStringLiteral("./a.jpg")}
            << 0 << QStringLiteral("turned: a.jpg\nTurned 1 file, 0 failed\n") << QString();
        // The new picture has no EXIF date to move. The file is reported on the normal output, and
        // the run as a whole fails because nothing was shifted.
        QTest::newRow("a shift that leaves every file alone")
            << QStringList{QStringLiteral("shift"), QStringLiteral("+1:00:00"),
                           QStringLiteral("a.jpg")}
            << 1 << QStringLiteral("a.jpg: left alone (no EXIF date)")
            << QStringLiteral("tarvik-cli: shift: no file was shifted\n");
    }

    // The normal output may hold more than the expected text, but the error stream must match
    // exactly, so an empty err means that nothing was printed there.
    void whatARunTells()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QVERIFY(!jpeg(QStringLiteral("a.jpg")).isEmpty());
        const Run run = cli(arguments);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.out.contains(out), qPrintable(run.out));
        QCOMPARE(run.err, err);
    }

    // Runs the program with U+FFFD in an argument given as the byte 0xFF, through
    // the shell: QProcess would pass it as valid UTF-8.
    Run cliWithRawBytes(const QStringList &arguments)
    {
        // After sh -c and the script, the next argument becomes $0, which is the program here.
        // With exec it takes the shell's place, so the exit code is its own. This helper returns a
        // value and takes an argument, so Qt Test does not run it as a test although it stands
        // among the slots.
        QString script = QStringLiteral("exec \"$0\"");
        for (QString argument : arguments) {
            // Inside single quotes the shell has no escape, so a quote is written by closing,
            // adding an escaped quote and opening again: it's becomes 'it'\''s'.
            argument.replace(QLatin1Char('\''), QLatin1String("'\\''"));
            // An argument with U+FFFD is printed by printf, which turns \377, octal for 0xFF, into
            // that byte: the name becomes "$(printf 'bad\377.jpg')". The outer double quotes keep
            // it one word. It is used as the format, so it must hold no % sign. Other arguments
            // are passed in plain single quotes.
            script += argument.contains(QChar::ReplacementCharacter)
                          ? QStringLiteral(" \"$(printf '%1')\"")
                                .arg(argument.replace(QChar::ReplacementCharacter,
                                                      QLatin1String("\\377")))
                          : QStringLiteral(" '%1'").arg(argument);
        }
        const CliRun run =
            CliRun::start(QStringLiteral("/bin/sh"), m_dir.path(), m_config.path(),
                          {QStringLiteral("-c"), script, QStringLiteral(TARVIK_CLI)});
        return {run.exitCode, QString::fromUtf8(run.out), QString::fromUtf8(run.err)};
    }

    void badInput()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        // The picture, the false picture and the folder are made for each row, whether it names
        // them or not, so the checks at the end hold for them all.
        QVERIFY(!jpeg(QStringLiteral("a.jpg")).isEmpty());
        QVERIFY(FixtureFiles::write(path(QStringLiteral("fake.jpg")), "not a picture"));
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("sub")));
        const QByteArray photo = FixtureFiles::read(path(QStringLiteral("a.jpg")));
        // Picks out the row by its tag, so the text here and in badInput_data must be changed
        // together.
        const bool rawName = QByteArray(QTest::currentDataTag()) == "name not valid UTF-8";
        // Put together as bytes, because a lone 0xFF is not valid UTF-8 and would not survive a
        // trip through QString.
        const QByteArray rawPath = QFile::encodeName(m_dir.path()) + "/bad\xff.jpg";
        if (rawName) {
            // O_EXCL makes the call fail if the name is already there, so the test knows that it
            // made the file itself.
            const int fd = ::open(rawPath.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            QVERIFY(fd >= 0);
            ::close(fd);
        }

        const Run run = rawName ? cliWithRawBytes(arguments) : cli(arguments);
        // Deleted straight after the run, before a failed check can return and leave it behind.
        // That unlink succeeds also shows that the program left the file under its name.
        if (rawName)
            QCOMPARE(::unlink(rawPath.constData()), 0);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        // Error output begins with the program's name, whatever the exit code.
        QVERIFY(run.err.startsWith(QStringLiteral("tarvik-cli: ")));
        // The good file named with a bad one is still handled; nothing is damaged.
        if (arguments.first() == QLatin1String("info"))
            QVERIFY(run.out.contains(QStringLiteral("a.jpg")));
        QCOMPARE(FixtureFiles::read(path(QStringLiteral("a.jpg"))), photo);
        QCOMPARE(FixtureFiles::read(path(QStringLiteral("fake.jpg"))), QByteArray("not a picture"));
        // init would leave the folder standing. rmdir fails on a folder with something in it, so
        // this also shows that the program put nothing there.
        QVERIFY(QDir(m_dir.path()).rmdir(QStringLiteral("sub")));
    }
};

} // namespace tarvik_tests::cli_commands_test

TARVIK_TEST_GUILESS_MAIN(tarvik_tests::cli_commands_test::CliCommandsTest)
#include "cli_commands_test.moc"
