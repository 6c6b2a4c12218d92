/*
 * Checks directory listings against real files in temporary folders: order, links, odd names,
 * errors and where each creation date comes from, plus the helpers that split a path. Most tests
 * go through list(), which runs the listing coroutine to its end before returning. Two tests call
 * the reading of names and the status query separately, so that a folder or entry can vanish in
 * between. A host object installs itself for the scope of a test; tests without one show that a
 * listing finds its dates on its own.
 */
#include "services/operations/directory_scan.h"
#include "services/operations/file_service.h"
#include "services/platform/native_channel.h"
#include "service_test_files.h"
#include "support/host_fixture.h"
#include "support/test_main.h"

#include <QCoroTask>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace tarvik_tests::file_service_test {

using namespace tarvik;

using namespace ServiceTestFiles;

} // namespace tarvik_tests::file_service_test

// The macro specialises a Qt template and has to stand at global scope, which is why the test
// namespace is closed before it and reopened after it.
Q_DECLARE_METATYPE(ChannelReply)

namespace tarvik_tests::file_service_test {

namespace {

// The real host, except for the methods a test answers itself.
class ScriptedHost : public ChannelTransport
{
public:
    // Takes over the process-wide channel while the object lives. The destructor sets it to null
    // instead of restoring an earlier transport, so two hosts must not be nested.
    ScriptedHost() { NativeChannel::instance().install(this); }
    ~ScriptedHost() override { NativeChannel::instance().install(nullptr); }

    QMap<QString, ChannelReply> answers;
    QStringList calls;

    void send(const QString &method, const QVariant &argument, ReplyHandler onReply) override
    {
        // Recorded before the branch, so `calls` lists forwarded methods as well as those answered
        // here.
        calls << method;
        if (!answers.contains(method))
            return m_real.send(method, argument, std::move(onReply));
        // The reply is delivered from the event loop, so onReply never runs inside send itself.
        QTimer::singleShot(0, [reply = answers.value(method), onReply = std::move(onReply)] {
            onReply(reply);
        });
    }

private:
    HostChannel m_real;
};

using Crumbs = QList<QPair<QString, QString>>;

// waitFor runs an event loop until the coroutine finishes, which keeps the local service alive for
// the whole listing.
FileService::Listing list(const QString &path)
{
    FileService service;
    return QCoro::waitFor(service.listDirectory(path));
}

QStringList names(const FileService::Listing &listing)
{
    QStringList out;
    for (const FileItem &item : listing.items)
        out << item.name();
    return out;
}

// The result points into the listing's own items, so it is valid only while that listing lives
// unchanged. Null when no item has the name.
const FileItem *find(const FileService::Listing &listing, const QString &name)
{
    for (const FileItem &item : listing.items)
        if (item.name() == name)
            return &item;
    return nullptr;
}

// The birth time the file system reports, when it reports one.
std::optional<qint64> birthMs(const QString &path)
{
    struct statx status;
    // statx can succeed without supplying a birth time, so the returned mask has to be checked as
    // well as the return value.
    if (::statx(AT_FDCWD, QFile::encodeName(path).constData(), 0, STATX_BTIME, &status) != 0
        || !(status.stx_mask & STATX_BTIME))
        return std::nullopt;
    // Nanoseconds are cut, not rounded: 5 s and 250,999,999 ns give 5250.
    return qint64(status.stx_btime.tv_sec) * 1000 + status.stx_btime.tv_nsec / 1000000;
}

} // namespace

class FileServiceTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void listsFoldersFirstByCaseInsensitiveName()
    {
        HostFixture host;
        QTemporaryDir dir;
        // The names differ in case and include a dot file, so the expected list below shows both
        // the case rule and that dot entries are left out.
        const QStringList files{"b.txt", "A.txt", ".DS_Store", "a.jpg"};
        for (const QString &name : files)
            QVERIFY(FixtureFiles::write(dir.filePath(name), "x"));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Photos")));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral(".git")));

        const FileService::Listing listing = list(dir.path());
        QVERIFY(!listing.error);
        // "Photos" leads because folders precede files. "a.jpg" precedes "A.txt" because, ignoring
        // case, "j" sorts before "t"; a comparison by character code would put the capital first.
        QCOMPARE(names(listing), (QStringList{"Photos", "a.jpg", "A.txt", "b.txt"}));
        const FileItem &photos = listing.items[0];
        QVERIFY(photos.isDirectory());
        QCOMPARE(photos.path(), dir.filePath(QStringLiteral("Photos")));
        const FileItem *text = find(listing, QStringLiteral("b.txt"));
        QCOMPARE(text->size(), 1);
        QCOMPARE(text->modified(), QFileInfo(text->path()).lastModified());
    }

    void linksCountAsWhatTheyPointTo()
    {
        HostFixture host;
        QTemporaryDir dir;
        QTemporaryDir elsewhere;
        QVERIFY(FixtureFiles::write(elsewhere.filePath(QStringLiteral("inside.txt")), "x"));
        QVERIFY(QFile::link(elsewhere.path(), dir.filePath(QStringLiteral("zz-link-to-folder"))));
        // The target is never created, and the two links below point at each other. None of the
        // three can be resolved, yet each must appear as a plain entry without failing the
        // listing.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("nowhere")), dir.filePath(QStringLiteral("broken"))));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("loop-b")), dir.filePath(QStringLiteral("loop-a"))));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("loop-a")), dir.filePath(QStringLiteral("loop-b"))));

        const FileService::Listing listing = list(dir.path());
        QVERIFY(!listing.error);
        // "zz-link-to-folder" would sort last by name; it comes first because a link to a folder
        // is grouped with the folders.
        QCOMPARE(names(listing), (QStringList{"zz-link-to-folder", "broken", "loop-a", "loop-b"}));
        QVERIFY(listing.items[0].isDirectory());
        for (int i = 1; i < 4; ++i)
            QVERIFY(!listing.items[i].isDirectory());
    }

    void oddNamesAreListed()
    {
        HostFixture host;
        QTemporaryDir dir;
        // A name that is not UTF-8 is shown with replacement characters, not dropped.
        const QByteArray raw = QFile::encodeName(dir.path()) + "/caf\xe9.txt";
        // Created with the raw system call, because the lone byte 0xE9 is not valid UTF-8 and
        // would not survive a round trip through QString.
        const int fd = ::open(raw.constData(), O_CREAT | O_WRONLY, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
        QVERIFY(FixtureFiles::write(dir.filePath(QStringLiteral("2019")), "x"));
        QVERIFY(FixtureFiles::write(dir.filePath(QStringLiteral(" - ")), "x"));

        const FileService::Listing listing = list(dir.path());
        QVERIFY(!listing.error);
        QCOMPARE(listing.items.size(), 3);
        QCOMPARE(names(listing), (QStringList{" - ", "2019", QString::fromUtf8("caf\uFFFD.txt")}));
    }

    void errors_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QString>("error");
        QTest::newRow("missing") << "no-such-folder" << "Directory does not exist";
        // An existing path that is not a folder gives the same message as a missing one.
        QTest::newRow("a file") << "plain.txt" << "Directory does not exist";
        QTest::newRow("empty path") << "" << "Directory does not exist";
    }

    void errors()
    {
        QFETCH(QString, relative);
        QFETCH(QString, error);
        HostFixture host;
        QTemporaryDir dir;
        QVERIFY(FixtureFiles::write(dir.filePath(QStringLiteral("plain.txt")), "x"));
        // The empty row must pass a truly empty path. dir.filePath("") would name the temporary
        // folder itself, which lists without error.
        const FileService::Listing listing = list(relative.isEmpty() ? QString() : dir.filePath(relative));
        QCOMPARE(listing.error, std::optional<QString>(error));
        QVERIFY(listing.items.isEmpty());
    }

    void unreadableFolder()
    {
        // For the superuser the folder would stay readable despite mode 0, so the expected error
        // could not occur.
        if (::geteuid() == 0)
            QSKIP("permissions do not bind the superuser");
        HostFixture host;
        QTemporaryDir dir;
        const QString locked = dir.filePath(QStringLiteral("locked"));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("locked")));
        QVERIFY(::chmod(QFile::encodeName(locked).constData(), 0) == 0);
        // Listed before any check, and the mode is put back straight after, so a failing
        // comparison cannot leave the folder locked when the temporary directory is cleaned up.
        const FileService::Listing listing = list(locked);
        ::chmod(QFile::encodeName(locked).constData(), 0755);
        // Compared with the shared constant and then with the literal text, so a change to the
        // wording is noticed too.
        QCOMPARE(listing.error, std::optional<QString>(FileService::permissionDeniedError));
        QCOMPARE(*listing.error,
                 QStringLiteral("Permission denied. Try selecting the folder via Open Folder."));
    }

    void folderGoneBetweenReadingAndStatus()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("short-lived"));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("short-lived")));
        QVERIFY(FixtureFiles::write(folder + QStringLiteral("/a.txt"), "x"));
        const DirectoryScan::Names names = DirectoryScan::readNames(folder);
        // Confirms that the file was seen before the folder is removed; otherwise the empty result
        // below would prove nothing.
        QCOMPARE(names.names.size(), 1);
        QVERIFY(QDir(folder).removeRecursively());
        const DirectoryScan::Result result = DirectoryScan::statEntries(names);
        // A folder that vanishes halfway is reported as missing, not as an empty folder.
        QCOMPARE(result.failure, DirectoryScan::Failure::Missing);
        QVERIFY(result.entries.isEmpty());
    }

    void entryGoneBetweenReadingAndStatusIsLeftOut()
    {
        QTemporaryDir dir;
        QVERIFY(FixtureFiles::write(dir.filePath(QStringLiteral("a.txt")), "x"));
        QVERIFY(FixtureFiles::write(dir.filePath(QStringLiteral("b.txt")), "x"));
        const DirectoryScan::Names names = DirectoryScan::readNames(dir.path());
        // Removed after its name was read, so the status query meets a name that no longer exists.
        // Only that entry is dropped and the scan as a whole still succeeds.
        QVERIFY(QFile::remove(dir.filePath(QStringLiteral("a.txt"))));
        const DirectoryScan::Result result = DirectoryScan::statEntries(names);
        QCOMPARE(result.failure, DirectoryScan::Failure::None);
        QCOMPARE(result.entries.size(), 1);
        QCOMPARE(result.entries[0].name, QStringLiteral("b.txt"));
    }

    void emptyFolderHasNoError()
    {
        HostFixture host;
        QTemporaryDir dir;
        const FileService::Listing listing = list(dir.path());
        // The unset error is what tells an empty folder from a failed listing, which has no items
        // either.
        QVERIFY(!listing.error);
        QVERIFY(listing.items.isEmpty());
    }

    void createdIsBirthTimeWithoutARecord()
    {
        // No host installed: the listing reads the dates itself.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.txt"));
        QVERIFY(FixtureFiles::write(path, "x"));
        const std::optional<qint64> born = birthMs(path);
        const FileService::Listing listing = list(dir.path());
        QCOMPARE(listing.items.size(), 1);
        // Where the file system reports no birth time, the status change time is the expected
        // value.
        QCOMPARE(ms(listing.items[0].created()), born.value_or(statusChangeMs(path)));
    }

    void createdComesFromTheRecordTheHostKeeps()
    {
        HostFixture host;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.txt"));
        QVERIFY(FixtureFiles::write(path, "x"));
        // The 250 ms part shows that the date keeps its milliseconds on the way through the
        // record.
        const QDateTime created(QDate(2011, 3, 13), QTime(9, 15, 30, 250));
        QVERIFY(setHostDates(path, created));
        const FileService::Listing listing = list(dir.path());
        QCOMPARE(listing.items.size(), 1);
        QCOMPARE(listing.items[0].created(), created);
        QVERIFY(listing.items[0].hasDateDiscrepancy() == false);
        // What the host reports for the same file, to the millisecond.
        const ChannelReply reply = HostFixture::call(QStringLiteral("getFileDates"), path);
        // The host's number is read as a double, which holds whole milliseconds exactly up to
        // 2^53, so the comparison can be exact.
        QCOMPARE(qint64(reply.value().toMap().value(QStringLiteral("created")).toDouble()),
                 ms(listing.items[0].created()));
    }

    void listingDoesNotAskTheHost()
    {
        // Every date comes from one status query and one record read per entry on
        // this side; the host is not asked to query the same entries again.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.txt"));
        QVERIFY(FixtureFiles::write(path, "x"));
        QVERIFY(FixtureFiles::write(dir.filePath(QStringLiteral("b.txt")), "x"));
        const QDateTime created(QDate(2005, 5, 5), QTime(5, 5, 5, 5));
        ScriptedHost host;
        QVERIFY(setHostDates(path, created));
        // Drops the calls made while the dates were being set, so that only those of the listing
        // are counted.
        host.calls.clear();

        const FileService::Listing listing = list(dir.path());
        QCOMPARE(listing.items.size(), 2);
        // Shows that the recorded date was really found; the empty call list alone would also fit
        // a listing that ignored the record.
        QCOMPARE(listing.items[0].created(), created);
        QCOMPARE(host.calls, QStringList());
    }

    void unusableRecordFallsBackToBirthTime_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::newRow("text") << QByteArray("soon");
        // A lenient parser would stop at the "x" and accept 1000; the whole record has to be a
        // number.
        QTest::newRow("number then text") << QByteArray("1000x");
        QTest::newRow("not finite") << QByteArray("nan");
        // Parses as a finite number, but is far too large for a 64-bit count of milliseconds.
        QTest::newRow("beyond any date") << QByteArray("1e300");
        QTest::newRow("too long to be a date") << QByteArray(200, '1');
    }

    void unusableRecordFallsBackToBirthTime()
    {
        QFETCH(QByteArray, record);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.txt"));
        QVERIFY(FixtureFiles::write(path, "x"));
        // Writes the attribute directly, so the record can hold bytes that are no date. A file
        // system without user attributes skips the test.
        if (::setxattr(QFile::encodeName(path).constData(), "user.tarvik.created",
                       record.constData(), size_t(record.size()), 0) != 0)
            QSKIP("no user extended attributes here");
        const std::optional<qint64> born = birthMs(path);
        const FileService::Listing listing = list(dir.path());
        QVERIFY(!listing.error);
        QCOMPARE(listing.items.size(), 1);
        // The fallback is worked out only now, after setxattr, because writing an attribute moves
        // the file's status change time.
        QCOMPARE(ms(listing.items[0].created()), born.value_or(statusChangeMs(path)));
    }

    void brokenLinkIsDatedByItsStatusChange()
    {
        QTemporaryDir dir;
        const QString link = dir.filePath(QStringLiteral("broken"));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("nowhere")), link));
        struct stat status;
        // lstat reads the link itself; stat would follow it and fail, as the target does not
        // exist.
        QCOMPARE(::lstat(QFile::encodeName(link).constData(), &status), 0);
        const FileService::Listing listing = list(dir.path());
        QCOMPARE(listing.items.size(), 1);
        QCOMPARE(ms(listing.items[0].created()),
                 qint64(status.st_ctim.tv_sec) * 1000 + status.st_ctim.tv_nsec / 1000000);
    }

    void batchArguments()
    {
        HostFixture host;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.txt"));
        QVERIFY(FixtureFiles::write(path, "x"));
        // "paths" has to be a list, so a single string is refused with INVALID_ARG. A bare path
        // without the map, tried below, is an error too.
        const ChannelReply bad = HostFixture::call(QStringLiteral("getFileDatesBatch"),
                                                   QVariantMap{{QStringLiteral("paths"), path}});
        QVERIFY(bad.isError());
        QCOMPARE(bad.code(), QStringLiteral("INVALID_ARG"));
        QVERIFY(HostFixture::call(QStringLiteral("getFileDatesBatch"), path).isError());

        // Answers keep the positions of the request. The missing file and the number 5 each give
        // an invalid value in their own place, and neither fails the batch.
        const ChannelReply mixed = HostFixture::call(
            QStringLiteral("getFileDatesBatch"),
            QVariantMap{{QStringLiteral("paths"), QVariantList{path, dir.filePath(QStringLiteral("missing")), 5}}});
        QVERIFY(mixed.isSuccess());
        const QVariantList answers = mixed.value().toList();
        QCOMPARE(answers.size(), 3);
        QVERIFY(answers[0].toMap().contains(QStringLiteral("modified")));
        QVERIFY(!answers[1].isValid());
        QVERIFY(!answers[2].isValid());
    }

    void manyEntriesKeepTheirOwnDates()
    {
        HostFixture host;
        QTemporaryDir dir;
        // Padding to four digits makes name order equal to number order, f0000 to f2499, so the
        // item at index i is file number i.
        for (int i = 0; i < 2500; ++i)
            QVERIFY(FixtureFiles::write(dir.filePath(QStringLiteral("f%1.txt").arg(i, 4, 10, QLatin1Char('0'))), "x"));
        const QString late = dir.filePath(QStringLiteral("f2400.txt"));
        const QDateTime created(QDate(1999, 12, 31), QTime(23, 59, 59, 999));
        QVERIFY(setHostDates(late, created));
        const FileService::Listing listing = list(dir.path());
        QCOMPARE(listing.items.size(), 2500);
        QCOMPARE(listing.items.first().name(), QStringLiteral("f0000.txt"));
        QCOMPARE(listing.items.last().name(), QStringLiteral("f2499.txt"));
        QCOMPARE(listing.items[2400].path(), late);
        QCOMPARE(listing.items[2400].created(), created);
        // The neighbour must not carry the date, which would show up if dates were matched to
        // entries one place off.
        QVERIFY(listing.items[2399].created() != created);
    }

    void breadcrumbs_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<Crumbs>("crumbs");
        // Each crumb pairs the label to show with the full path it leads to; for the root both are
        // "/".
        QTest::newRow("root") << "/" << Crumbs{{"/", "/"}};
        QTest::newRow("nested") << "/Users/ann/Pictures"
                                << Crumbs{{"/", "/"}, {"Users", "/Users"}, {"ann", "/Users/ann"},
                                          {"Pictures", "/Users/ann/Pictures"}};
        // The trailing slash must not add an empty crumb at the end.
        QTest::newRow("trailing slash") << "/tmp/" << Crumbs{{"/", "/"}, {"tmp", "/tmp"}};
    }

    void breadcrumbs()
    {
        QFETCH(QString, path);
        QFETCH(Crumbs, crumbs);
        QCOMPARE(FileService::breadcrumbs(path), crumbs);
    }

    void parentDirectory_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("parent"); // empty: none
        QTest::newRow("root") << "/" << "";
        QTest::newRow("top level") << "/Users" << "/";
        QTest::newRow("nested") << "/Users/ann/Pictures" << "/Users/ann";
        // The trailing slash is ignored first: the parent is "/Users", not "/Users/ann".
        QTest::newRow("trailing slash") << "/Users/ann/" << "/Users";
    }

    void parentDirectory()
    {
        QFETCH(QString, path);
        QFETCH(QString, parent);
        const auto actual = FileService::parentDirectory(path);
        QCOMPARE(actual.value_or(QString()), parent);
        // Checked separately because value_or gives an empty string both for no parent and for a
        // parent that is present but empty.
        QCOMPARE(actual.has_value(), !parent.isEmpty());
    }
};

} // namespace tarvik_tests::file_service_test

// No test here opens a window, though waitFor and the timers still need an event loop.
TARVIK_TEST_GUILESS_MAIN(tarvik_tests::file_service_test::FileServiceTest)
#include "file_service_test.moc"
