/*
 * Sends file requests (rename, trash, dates, bookmarks, clipboard, reveal) through
 * HostFixture::call and checks both the reply and what is then on disk. One HostFixture is built
 * for the run after HOME and the data folder point into a private temporary directory, and init()
 * gives each test function or data row a fresh work folder inside it. The expected error messages
 * are mostly the strerror text of an errno value. Dates are checked at two levels: through
 * getFileDates and through the raw inode times and extended attribute. A few tests go below the
 * requests, to NoReplaceRename, AtomicFile, BookmarkRecord and FileService directly.
 */
#include "host/bookmark_record.h"
#include "host/no_replace_rename.h"
#include "services/operations/file_service.h"
#include "services/writes/atomic_file.h"
#include "support/fixture_files.h"
#include "support/host_fixture.h"
#include "support/test_main.h"

#include <QClipboard>
#include <QCoroTask>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QVariantMap>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace tarvik_tests::file_services_test {

using namespace tarvik;

namespace {

// Error replies are compared with this text in full, so a request that reports a different errno
// fails even when its code is right. strerror answers in the locale's encoding, hence
// fromLocal8Bit.
QString strerrorText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// The creation record as stored on the file, or nothing.
QByteArray createdRecord(const QString &path)
{
    // The record is a short decimal number, 13 digits for the dates used here. A value over 64
    // bytes makes getxattr fail, which reads as no record.
    char value[64];
    const ssize_t len = ::getxattr(QFile::encodeName(path).constData(),
                                   AtomicFile::createdAttribute, value, sizeof value);
    // The attribute has no terminating zero, so the length must be passed on. A missing attribute
    // (-1) and an empty one (0) both come back as an empty array.
    return len > 0 ? QByteArray(value, len) : QByteArray();
}

// Reads the inode directly, to the nanosecond, so that a check does not depend on the getFileDates
// code it is meant to confirm.
struct timespec statTime(const QString &path, bool access)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return access ? st.st_atim : st.st_mtim;
}

// A failed request is folded into the map under "error", so a comparison against real dates fails
// instead of needing a check at each call.
QVariantMap dates(const QString &path)
{
    const ChannelReply reply = HostFixture::call(QStringLiteral("getFileDates"), path);
    return reply.isSuccess() ? reply.value().toMap() : QVariantMap{{QStringLiteral("error"),
                                                                   reply.errorText()}};
}

// Takes the map as it is, so a test can leave keys out or give them the wrong type.
ChannelReply setDates(const QVariantMap &argument)
{
    return HostFixture::call(QStringLiteral("setFileDates"), argument);
}

// Odd but legal names: every method must treat them as plain names.
const QString oddName = QStringLiteral("-n Fotó\nzwei  Ä.txt");

// A file system that refuses the no-replace and exchange flags of renameat2 (and,
// when set, hard links) with these errors, as exFAT, FAT and many FUSE and network
// file systems do; installed for the life of the object.
struct RefusingFileSystem
{
    // The replacement calls are lambdas without captures and cannot see the object, so the errors
    // travel through statics. Two of these objects alive at once would therefore share the errors
    // of the later one.
    static inline int flagError = 0;
    static inline int linkError = 0;
    // Initialised before the constructor body runs, so it holds the calls in force before they are
    // replaced.
    NoReplaceRename::SystemCalls saved = NoReplaceRename::systemCalls();

    RefusingFileSystem(int flag, int link)
    {
        flagError = flag;
        linkError = link;
        NoReplaceRename::systemCalls() = {
            [](const char *from, const char *to, unsigned flags) {
                // Only flagged renames are refused. With flags 0 the real rename(2) runs, which
                // replaces an existing file without complaint, so the code under test has to
                // protect the target by itself.
                if (flags != 0) {
                    errno = flagError;
                    return -1;
                }
                return ::rename(from, to);
            },
            [](const char *from, const char *to) {
                // With linkError 0 real hard links are made, so a row can choose whether the
                // rename may fall back on them.
                if (linkError != 0) {
                    errno = linkError;
                    return -1;
                }
                return ::link(from, to);
            }};
    }
    // The calls are shared by the whole process; left in place, they would make later tests run
    // against the refusing file system too.
    ~RefusingFileSystem() { NoReplaceRename::systemCalls() = saved; }
    // A copy would restore the calls a second time when destroyed, possibly while the first object
    // is still in use.
    RefusingFileSystem(const RefusingFileSystem &) = delete;
    RefusingFileSystem &operator=(const RefusingFileSystem &) = delete;
};

} // namespace

// Records the URLs that QDesktopServices would otherwise hand to a desktop program. Qt calls the
// handler by slot name, so it must be a QObject and the slot must keep the name "open" given in
// revealInFinder().
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl &url) { opened.append(url); }
};

// Qt Test runs the private slots in order of declaration and pairs a slot with the one of the same
// name ending in _data, which supplies its rows.
class FileServicesTest : public QObject
{
    Q_OBJECT
private:
    // Declared first and so destroyed last: the work folder lies inside it.
    QTemporaryDir m_home; // private HOME and XDG data: the Trash lands here
    // Made in initTestCase() rather than in the constructor, because the environment has to be
    // changed first.
    std::unique_ptr<HostFixture> m_host;
    // Replaced by init(); dropping the old object removes the previous work folder with whatever a
    // test left in it.
    std::unique_ptr<QTemporaryDir> m_dir;

    QString path(const QString &name) const { return m_dir->filePath(name); }

private Q_SLOTS:
    // The order matters: HOME, XDG_DATA_HOME and test mode are set before the host is built, so
    // that it cannot pick up the real user's folders while starting.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("HOME", QFile::encodeName(m_home.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("data"))));
        QStandardPaths::setTestModeEnabled(true);
        m_host = std::make_unique<HostFixture>();
    }

    // Runs before each test function and again before each data row, so rows may reuse the same
    // file names without seeing each other's files.
    void init()
    {
        // Inside the private home, so trashing stays on the home trash's device.
        m_dir = std::make_unique<QTemporaryDir>(m_home.filePath(QStringLiteral("work-XXXXXX")));
        QVERIFY(m_dir->isValid());
    }

    void rename_data()
    {
        // Both names are relative to the work folder, where rename() makes "sub" for each row.
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("occupied"); // something already lives at `to`
        QTest::addColumn<int>("err");       // 0 for success

        QTest::newRow("into another folder") << "a.txt" << "sub/a.txt" << false << 0;
        QTest::newRow("odd name") << "a.txt" << oddName << false << 0;
        QTest::newRow("odd name back") << oddName << "b.txt" << false << 0;
        // The reply must carry "sub//x" with both slashes, so an answer built from a tidied path
        // fails here.
        QTest::newRow("new path sent with a double slash") << "a.txt" << "sub//x" << false << 0;
        QTest::newRow("folder") << "sub" << "other folder" << false << 0;
        QTest::newRow("onto an existing file") << "a.txt" << "b.txt" << true << EEXIST;
        // A plain rename(2) of a folder onto a file gives ENOTDIR. EEXIST is expected because the
        // target being taken must be what decides.
        QTest::newRow("folder onto an existing file") << "sub" << "b.txt" << true << EEXIST;
        QTest::newRow("missing source") << "none.txt" << "c.txt" << false << ENOENT;
        // The missing parent is not created on the way; the rename fails with ENOENT.
        QTest::newRow("into a missing folder") << "a.txt" << "none/a.txt" << false << ENOENT;
    }

    void rename()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, occupied);
        QFETCH(int, err);
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("sub")));
        // Sources ending in .txt are files and need creating, the odd name included. "sub" already
        // exists as a folder, and "none.txt" stays absent for the ENOENT row.
        if (from.endsWith(QStringLiteral(".txt")) && from != QStringLiteral("none.txt"))
            QVERIFY(FixtureFiles::write(path(from), "old"));
        if (occupied)
            QVERIFY(FixtureFiles::write(path(to), "keep"));

        // Joined by hand so that the string sent is exactly the one the reply is compared with.
        const QString newPath = m_dir->path() + u'/' + to;
        const ChannelReply reply = HostFixture::call(
            QStringLiteral("renameFile"),
            QVariantMap{{QStringLiteral("oldPath"), path(from)},
                        {QStringLiteral("newPath"), newPath}});
        if (err == 0) {
            QVERIFY2(reply.isSuccess(), qPrintable(reply.errorText()));
            QCOMPARE(reply.value().typeId(), QMetaType::QString);
            QCOMPARE(reply.value().toString(), newPath); // exactly as sent
            QVERIFY(!QFileInfo::exists(path(from)));
            QVERIFY(QFileInfo::exists(newPath));
            return;
        }
        QVERIFY(reply.isError());
        QCOMPARE(reply.code(), QStringLiteral("RENAME_ERROR"));
        QCOMPARE(reply.message(), strerrorText(err));
        // A refused rename must leave both sides alone: the occupant keeps its content and the
        // source is still under its old name. The source's content is compared only when it is a
        // file.
        if (occupied) {
            QCOMPARE(FixtureFiles::read(path(to)), QByteArray("keep"));
            QVERIFY(QFileInfo::exists(path(from)));
            if (from.endsWith(QStringLiteral(".txt")))
                QCOMPARE(FixtureFiles::read(path(from)), QByteArray("old"));
        }
    }

    // A rename between devices must report EXDEV and leave the source in place, not turn into a
    // copy followed by a delete.
    void renameAcrossDevices()
    {
        // Needs a second file system that can be written to, and /dev/shm usually is one. Where it
        // is missing or closed to writing, the test is skipped rather than failed.
        struct stat here {}, shm {};
        if (::stat("/dev/shm", &shm) != 0 || ::access("/dev/shm", W_OK) != 0)
            QSKIP("no writable /dev/shm");
        ::stat(QFile::encodeName(m_dir->path()).constData(), &here);
        // On one device the rename would simply succeed, and EXDEV could not be provoked.
        if (here.st_dev == shm.st_dev)
            QSKIP("/dev/shm is on the same device");
        QTemporaryDir other(QStringLiteral("/dev/shm/tarvik-XXXXXX"));
        QVERIFY(FixtureFiles::write(path(QStringLiteral("a.txt")), "stay"));
        const ChannelReply reply = HostFixture::call(
            QStringLiteral("renameFile"),
            QVariantMap{{QStringLiteral("oldPath"), path(QStringLiteral("a.txt"))},
                        {QStringLiteral("newPath"), other.filePath(QStringLiteral("a.txt"))}});
        QCOMPARE(reply.code(), QStringLiteral("RENAME_ERROR"));
        QCOMPARE(reply.message(), strerrorText(EXDEV));
        QCOMPARE(FixtureFiles::read(path(QStringLiteral("a.txt"))), QByteArray("stay"));
    }

    // The path taken where the file system refuses RENAME_NOREPLACE.
    void renameWithoutNoReplaceFlag_data()
    {
        // The rows pair the kind of item moved with the kind of thing already at the target; an
        // empty occupant means the name is free.
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("occupant"); // "", "file" or "folder"
        QTest::addColumn<int>("err");
        QTest::newRow("file") << false << "" << 0;
        QTest::newRow("file onto a file") << false << "file" << EEXIST;
        QTest::newRow("folder") << true << "" << 0;
        // The telling row: plain rename(2) silently replaces an empty folder with another folder,
        // so EEXIST has to come from the fallback's own handling.
        QTest::newRow("folder onto an empty folder") << true << "folder" << EEXIST;
        QTest::newRow("folder onto a file") << true << "file" << EEXIST;
    }

    // Calls the fallback directly with encoded paths, so it is exercised even where the work
    // folder's file system supports the flag. The result is an errno value, 0 for success.
    void renameWithoutNoReplaceFlag()
    {
        QFETCH(bool, folder);
        QFETCH(QString, occupant);
        QFETCH(int, err);
        const QString from = path(QStringLiteral("from"));
        const QString to = path(QStringLiteral("to"));
        QVERIFY(folder ? QDir().mkdir(from) : FixtureFiles::write(from, "old"));
        if (occupant == QStringLiteral("file"))
            QVERIFY(FixtureFiles::write(to, "keep"));
        else if (occupant == QStringLiteral("folder"))
            QVERIFY(QDir().mkdir(to));

        QCOMPARE(NoReplaceRename::moveWithoutFlag(QFile::encodeName(from), QFile::encodeName(to)),
                 err);
        // The source is gone exactly when the move succeeded; a failure that had already removed
        // it would be caught here.
        QCOMPARE(QFileInfo::exists(from), err != 0);
        QVERIFY(QFileInfo::exists(to));
        if (occupant == QStringLiteral("file"))
            QCOMPARE(FixtureFiles::read(to), QByteArray("keep"));
        // With no occupant, the target is now the moved item and has its kind. Otherwise it must
        // still be the occupant: false for "file", true for "folder".
        QCOMPARE(QFileInfo(to).isDir(), occupant.isEmpty() ? folder : occupant != "file");
    }

    // Renames and rewrites where the file system refuses the flags: nothing is ever
    // replaced, nothing is left behind, and the rewrite still takes the name.
    void renamesWhereTheFlagIsRefused_data()
    {
        // Each row pairs the error given to flagged renames with the one given to hard links. The
        // flag errors differ because file systems do not agree on one, and each must lead to the
        // fallback rather than to an error reply.
        QTest::addColumn<int>("flagError");
        QTest::addColumn<int>("linkError"); // 0: hard links work
        QTest::newRow("EINVAL, with links") << EINVAL << 0;
        // From here on links fail as well, so a file can no longer take its new name by being
        // linked to it.
        QTest::newRow("EINVAL, no links (exFAT)") << EINVAL << EPERM;
        QTest::newRow("ENOSYS, no links") << ENOSYS << EPERM;
        QTest::newRow("EPERM, no links") << EPERM << EOPNOTSUPP;
        QTest::newRow("EOPNOTSUPP, no links") << EOPNOTSUPP << EOPNOTSUPP;
    }

    void renamesWhereTheFlagIsRefused()
    {
        QFETCH(int, flagError);
        QFETCH(int, linkError);
        QVERIFY(FixtureFiles::write(path(QStringLiteral("a.txt")), "a"));
        QVERIFY(FixtureFiles::write(path(QStringLiteral("b.txt")), "b"));
        QVERIFY(QDir().mkdir(path(QStringLiteral("sub"))));
        // Stays installed until the function returns, so it covers the renames and the AtomicFile
        // rewrite alike.
        const RefusingFileSystem refusing(flagError, linkError);
        const auto rename = [this](const QString &from, const QString &to) {
            return HostFixture::call(QStringLiteral("renameFile"),
                                     QVariantMap{{QStringLiteral("oldPath"), path(from)},
                                                 {QStringLiteral("newPath"), path(to)}});
        };

        // The steps build on each other. This one takes a free name, and the file stays there as
        // the source of the next rename and the target of the rewrite.
        ChannelReply reply = rename(QStringLiteral("a.txt"), QStringLiteral("2011 - a.txt"));
        QVERIFY2(reply.isSuccess(), qPrintable(reply.errorText()));
        // The target is taken, so this must fail with EEXIST although the plain rename still
        // available would have replaced b.txt.
        reply = rename(QStringLiteral("2011 - a.txt"), QStringLiteral("b.txt"));
        QCOMPARE(reply.code(), QStringLiteral("RENAME_ERROR"));
        QCOMPARE(reply.message(), strerrorText(EEXIST));
        reply = rename(QStringLiteral("sub"), QStringLiteral("b.txt"));
        QCOMPARE(reply.message(), strerrorText(EEXIST));
        // With no source, ENOENT must be reported and the target name must be left free, even if
        // the fallback claimed it for a moment.
        reply = rename(QStringLiteral("missing.txt"), QStringLiteral("c.txt"));
        QCOMPARE(reply.message(), strerrorText(ENOENT));
        QVERIFY2(!QFileInfo::exists(path(QStringLiteral("c.txt"))), "a placeholder was left");

        // A rewrite is the opposite case: the name is taken and must be replaced although the
        // exchange flag is refused. The callback returns true only when all three bytes of "new"
        // were written.
        const AtomicFile::Result rewritten = AtomicFile::replace(
            JournalStepHandle::unrecorded(), path(QStringLiteral("2011 - a.txt")),
            [](QIODevice &out) { return out.write("new") == 3; });
        QVERIFY2(rewritten.ok, qPrintable(rewritten.error));

        QCOMPARE(FixtureFiles::read(path(QStringLiteral("2011 - a.txt"))), QByteArray("new"));
        QCOMPARE(FixtureFiles::read(path(QStringLiteral("b.txt"))), QByteArray("b"));
        // Hidden entries are included so that a leftover temporary file also breaks the
        // comparison. QDir sorts by name, which gives the order of the expected list.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{QStringLiteral("2011 - a.txt"), QStringLiteral("b.txt"),
                              QStringLiteral("sub")}));
    }

    void moveToTrash()
    {
        // The private data folder does not exist yet: the home trash must still
        // be the one used, not some folder beside the working directory.
        const QString item = path(oddName);
        QVERIFY(FixtureFiles::write(item, "bye"));
        const ChannelReply reply = HostFixture::call(QStringLiteral("moveToTrash"), item);
        QVERIFY2(reply.isSuccess(), qPrintable(reply.errorText()));
        // Success carries a null value, not a path or a flag.
        QVERIFY(reply.value().isNull());
        QVERIFY(!QFileInfo::exists(item));

        const QString trash =
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
            + QStringLiteral("/Trash");
        // Checked before the trash is read and cleared, so that a wrong location stops the test
        // before removeRecursively() can reach a folder outside the private home.
        QVERIFY2(trash.startsWith(m_home.path()), qPrintable(trash));
        // Looks the trashed file up by listing, since its name in the trash need not be the
        // original one. The info file must share that name, with .trashinfo added.
        const QStringList files = QDir(trash + QStringLiteral("/files")).entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        QCOMPARE(FixtureFiles::read(trash + QStringLiteral("/files/") + files.first()), QByteArray("bye"));
        const QByteArray info = FixtureFiles::read(trash + QStringLiteral("/info/") + files.first()
                                         + QStringLiteral(".trashinfo"));
        // The original path is percent-encoded with only the slashes kept. The newline in the odd
        // name becomes %0A; written raw, it would split the Path line in two.
        QVERIFY2(info.contains("Path=" + QUrl::toPercentEncoding(item, "/")), info.constData());
        // The private home outlives this test, so the trash is emptied to keep the count of one
        // valid for whatever runs later.
        QVERIFY(QDir(trash + QStringLiteral("/files")).removeRecursively());
        QVERIFY(QDir(trash + QStringLiteral("/info")).removeRecursively());
    }

    void moveToTrashMissing()
    {
        // The path is never created. The failure must arrive as an error reply with the text of
        // ENOENT, not as a silent success.
        const ChannelReply reply =
            HostFixture::call(QStringLiteral("moveToTrash"), path(QStringLiteral("gone")));
        QCOMPARE(reply.code(), QStringLiteral("TRASH_ERROR"));
        QCOMPARE(reply.message(), strerrorText(ENOENT));
    }

    void setThenGetDates()
    {
        const QString item = path(oddName);
        QVERIFY(FixtureFiles::write(item, "x"));
        // Taken before the request, because the system call that sets times handles access and
        // modification time together, and the access time must come through unchanged.
        const struct timespec atime = statTime(item, true);
        // One date goes as a double and the other as an integer, so both number types must be
        // accepted.
        const ChannelReply reply =
            setDates({{QStringLiteral("path"), item},
                      {QStringLiteral("created"), 1'000'000'000'123.0},
                      {QStringLiteral("modified"), qlonglong(1'234'567'890'456)}});
        QVERIFY2(reply.isSuccess(), qPrintable(reply.errorText()));
        QVERIFY(reply.value().isNull());

        // Created through the record, modified through the inode, access time kept.
        QCOMPARE(createdRecord(item), QByteArray("1000000000123"));
        const struct timespec mtime = statTime(item, false);
        // 1'234'567'890'456 ms splits into 1'234'567'890 seconds and 456 ms, and 456 ms is
        // 456'000'000 ns.
        QCOMPARE(qlonglong(mtime.tv_sec), 1'234'567'890LL);
        QCOMPARE(mtime.tv_nsec, 456'000'000L);
        QCOMPARE(statTime(item, true).tv_sec, atime.tv_sec);
        QCOMPARE(statTime(item, true).tv_nsec, atime.tv_nsec);

        const QVariantMap got = dates(item);
        // Dates come back as doubles even for the one sent as an integer.
        QCOMPARE(got.value(QStringLiteral("created")).typeId(), QMetaType::Double);
        QCOMPARE(got.value(QStringLiteral("created")).toDouble(), 1'000'000'000'123.0);
        QCOMPARE(got.value(QStringLiteral("modified")).typeId(), QMetaType::Double);
        QCOMPARE(got.value(QStringLiteral("modified")).toDouble(), 1'234'567'890'456.0);

        // The folder's listing shows it too: a record marks the folder that holds it.
        const FileService::Listing listing =
            QCoro::waitFor(FileService().listDirectory(QFileInfo(item).absolutePath()));
        QVERIFY(!listing.error);
        bool found = false;
        // The found flag matters: without it, a listing that left the file out would pass with no
        // date compared.
        for (const FileItem &listed : listing.items) {
            if (listed.path() == item) {
                found = true;
                QCOMPARE(listed.created().toMSecsSinceEpoch(), 1'000'000'000'123LL);
            }
        }
        QVERIFY(found);
    }

    // A batch answers each entry as the single call would, in order; an entry it
    // cannot read fails alone and the others still happen.
    void batchesAnswerEachEntryOnItsOwn()
    {
        const QString a = path(QStringLiteral("a.txt"));
        const QString a2 = path(QStringLiteral("a2.txt"));
        const QString b = path(QStringLiteral("b.txt"));
        const QString none = path(QStringLiteral("none"));
        QVERIFY(FixtureFiles::write(a, "a"));
        QVERIFY(FixtureFiles::write(b, "b"));
        const auto rename = [](const QString &from, const QString &to) {
            return QVariantMap{{QStringLiteral("oldPath"), from}, {QStringLiteral("newPath"), to}};
        };
        // In order: a good rename, an entry without newPath, a missing source, and a rename onto
        // a2. The last fails with EEXIST only because the first has already put a2 there, so it
        // also proves that the entries run in sequence.
        const QVariantList renames{rename(a, a2), QVariantMap{{QStringLiteral("oldPath"), a}},
                                   rename(none, path(QStringLiteral("c.txt"))), rename(b, a2)};
        const ChannelReply renamed = HostFixture::call(
            QStringLiteral("renameFiles"), QVariantMap{{QStringLiteral("renames"), renames}});
        // The batch as a whole succeeds even though three of its entries fail; the errors are
        // found only in the answers.
        QVERIFY2(renamed.isSuccess(), qPrintable(renamed.errorText()));
        const QVariantList renameAnswers = renamed.value().toList();
        QCOMPARE(renameAnswers.size(), 4);
        // A key that is absent gives an empty string, so an empty "code" stands for an entry that
        // succeeded.
        const auto field = [](const QVariant &answer, const char *name) {
            return answer.toMap().value(QString::fromLatin1(name)).toString();
        };
        QCOMPARE(field(renameAnswers[0], "path"), a2);
        QCOMPARE(field(renameAnswers[1], "code"), QStringLiteral("INVALID_ARG"));
        QCOMPARE(field(renameAnswers[2], "message"), strerrorText(ENOENT));
        QCOMPARE(field(renameAnswers[3], "message"), strerrorText(EEXIST));
        QCOMPARE(FixtureFiles::read(a2), QByteArray("a"));
        QCOMPARE(FixtureFiles::read(b), QByteArray("b"));

        const auto dating = [](const QString &item, const char *which, double ms) {
            return QVariantMap{{QStringLiteral("path"), item}, {QString::fromLatin1(which), ms}};
        };
        // The same pattern for dates: a good change, an entry without a path, a missing file, and
        // a good change after the two failures.
        const QVariantList changes{dating(a2, "modified", 1.0e12),
                                   QVariantMap{{QStringLiteral("modified"), 1.0e12}},
                                   dating(none, "created", 1.0e12), dating(b, "created", 2.0e12)};
        const ChannelReply dated = HostFixture::call(
            QStringLiteral("setFileDatesBatch"), QVariantMap{{QStringLiteral("changes"), changes}});
        QVERIFY2(dated.isSuccess(), qPrintable(dated.errorText()));
        const QVariantList dateAnswers = dated.value().toList();
        QCOMPARE(dateAnswers.size(), 4);
        QCOMPARE(field(dateAnswers[0], "code"), QString());
        QCOMPARE(field(dateAnswers[1], "code"), QStringLiteral("INVALID_ARG"));
        QCOMPARE(field(dateAnswers[2], "code"), QStringLiteral("SET_DATES_ERROR"));
        QCOMPARE(field(dateAnswers[3], "code"), QString());
        // 1.0e12 ms is 1'000'000'000 seconds.
        QCOMPARE(qlonglong(statTime(a2, false).tv_sec), 1'000'000'000LL);
        QCOMPARE(createdRecord(b), QByteArray("2000000000000"));
    }

    void fractionOfAMillisecondIsKept()
    {
        const QString item = path(QStringLiteral("f"));
        QVERIFY(FixtureFiles::write(item, "x"));
        QVERIFY(setDates({{QStringLiteral("path"), item},
                          {QStringLiteral("modified"), 1'500'000'000'000.25}})
                    .isSuccess());
        // 1'500'000'000'000 ms is a whole number of seconds, so only the 0.25 ms remains: 250'000
        // ns. A double of this size still holds a quarter exactly, so the value read back can be
        // compared without a tolerance.
        QCOMPARE(statTime(item, false).tv_nsec, 250'000L);
        QCOMPARE(dates(item).value(QStringLiteral("modified")).toDouble(), 1'500'000'000'000.25);
    }

    // Which keys take effect; the others must leave the file exactly as it was.
    void partialDates_data()
    {
        // QVariant columns let a row hold a missing value or one of the wrong type.
        QTest::addColumn<QVariant>("created");
        QTest::addColumn<QVariant>("modified");
        QTest::addColumn<bool>("createdWritten");
        QTest::addColumn<bool>("modifiedWritten");
        const QVariant absent;
        QTest::newRow("path only") << absent << absent << false << false;
        // Text is not parsed, even when it spells a number. It is ignored without an error, and
        // the valid date beside it is still applied.
        QTest::newRow("text created, numeric modified")
            << QVariant(QStringLiteral("1000000000000")) << QVariant(1.0e12) << false << true;
        QTest::newRow("modified only") << absent << QVariant(1.0e12) << false << true;
        QTest::newRow("created only") << QVariant(1.0e12) << absent << true << false;
        // QVariant would turn true into 1.0, so the type has to be looked at before converting.
        // Otherwise the file would be dated one millisecond after the epoch.
        QTest::newRow("bool modified") << absent << QVariant(true) << false << false;
    }

    void partialDates()
    {
        QFETCH(QVariant, created);
        QFETCH(QVariant, modified);
        QFETCH(bool, createdWritten);
        QFETCH(bool, modifiedWritten);
        const QString item = path(QStringLiteral("p.txt"));
        QVERIFY(FixtureFiles::write(item, "x"));
        // Both snapshots are taken after the file is written, so a later difference can only come
        // from the request.
        const QVariantMap before = dates(item);
        const struct timespec mtimeBefore = statTime(item, false);

        QVariantMap argument{{QStringLiteral("path"), item}};
        // An invalid QVariant means the key is left out altogether, not sent with a null value.
        if (created.isValid())
            argument.insert(QStringLiteral("created"), created);
        if (modified.isValid())
            argument.insert(QStringLiteral("modified"), modified);
        const ChannelReply reply = setDates(argument);
        QVERIFY2(reply.isSuccess(), qPrintable(reply.errorText()));
        QVERIFY(reply.value().isNull());

        const QVariantMap after = dates(item);
        // A date that was not applied must leave no record at all, not merely an unchanged answer.
        QCOMPARE(createdRecord(item), createdWritten ? QByteArray("1000000000000") : QByteArray());
        // Holds in the "modified only" row too: the creation date reported for a file without a
        // record must not move along with its modification date.
        if (!createdWritten)
            QCOMPARE(after.value(QStringLiteral("created")),
                     before.value(QStringLiteral("created")));
        if (modifiedWritten) {
            QCOMPARE(after.value(QStringLiteral("modified")).toDouble(), 1.0e12);
        } else {
            // Compared to the nanosecond on the inode, so rewriting the same time rounded to
            // milliseconds would be noticed.
            QCOMPARE(statTime(item, false).tv_sec, mtimeBefore.tv_sec);
            QCOMPARE(statTime(item, false).tv_nsec, mtimeBefore.tv_nsec);
        }
    }

    // A creation date read back within one second of the request counts as set.
    void createdTolerance_data()
    {
        // The offset is added to a date already stored as 1000000000000. At 1000 ms either way the
        // old record stays; at 1001 ms the difference is too large and the record becomes
        // 1000000001001.
        QTest::addColumn<double>("offset");
        QTest::addColumn<QByteArray>("record");
        QTest::newRow("exactly one second") << 1000.0 << QByteArray("1000000000000");
        QTest::newRow("just over a second") << 1001.0 << QByteArray("1000000001001");
        QTest::newRow("a second earlier") << -1000.0 << QByteArray("1000000000000");
    }

    // Both requests succeed whether or not the second one writes, so only the stored record tells
    // the cases apart.
    void createdTolerance()
    {
        QFETCH(double, offset);
        QFETCH(QByteArray, record);
        const QString item = path(QStringLiteral("t"));
        QVERIFY(FixtureFiles::write(item, "x"));
        QVERIFY(setDates({{QStringLiteral("path"), item}, {QStringLiteral("created"), 1.0e12}})
                    .isSuccess());
        QVERIFY(setDates({{QStringLiteral("path"), item},
                          {QStringLiteral("created"), 1.0e12 + offset}})
                    .isSuccess());
        QCOMPARE(createdRecord(item), record);
    }

    void datesErrors()
    {
        const QString missing = path(QStringLiteral("missing"));
        ChannelReply reply = HostFixture::call(QStringLiteral("getFileDates"), missing);
        QCOMPARE(reply.code(), QStringLiteral("GET_DATES_ERROR"));
        QCOMPARE(reply.message(), strerrorText(ENOENT));

        reply = setDates({{QStringLiteral("path"), missing}, {QStringLiteral("created"), 1.0e12}});
        QCOMPARE(reply.code(), QStringLiteral("SET_DATES_ERROR"));
        QCOMPARE(reply.message(), strerrorText(ENOENT));

        // A creation date no file system can hold stops the call before the
        // modification date is touched.
        const QString item = path(QStringLiteral("e"));
        QVERIFY(FixtureFiles::write(item, "x"));
        const struct timespec mtime = statTime(item, false);
        // 1.0e300 ms is far beyond a 64-bit count and must be reported as EOVERFLOW. The
        // modification date sent with it is valid, so finding it unapplied shows that the creation
        // date is dealt with first.
        reply = setDates({{QStringLiteral("path"), item},
                          {QStringLiteral("created"), 1.0e300},
                          {QStringLiteral("modified"), 1.0e12}});
        QCOMPARE(reply.code(), QStringLiteral("SET_DATES_ERROR"));
        QCOMPARE(reply.message(), strerrorText(EOVERFLOW));
        QCOMPARE(statTime(item, false).tv_sec, mtime.tv_sec);
        QCOMPARE(createdRecord(item), QByteArray());
    }

    void readOnlyFileRefusesTheRecord()
    {
        // Root passes the permission bits, so the write would succeed and there would be no EACCES
        // to see.
        if (::geteuid() == 0)
            QSKIP("root may write any file");
        const QString item = path(QStringLiteral("ro"));
        QVERIFY(FixtureFiles::write(item, "x"));
        // The owner may set explicit times on a file without write permission, but the record is
        // an attribute of the file and needs it.
        QVERIFY(QFile::setPermissions(item, QFile::ReadOwner));
        const ChannelReply reply =
            setDates({{QStringLiteral("path"), item}, {QStringLiteral("created"), 1.0e12}});
        QCOMPARE(reply.code(), QStringLiteral("SET_DATES_ERROR"));
        QCOMPARE(reply.message(), strerrorText(EACCES));
    }

    void bookmarkRoundTrip()
    {
        const QString folder = path(oddName);
        QVERIFY(QDir().mkdir(folder));
        const ChannelReply created = HostFixture::call(QStringLiteral("createBookmark"), folder);
        QVERIFY2(created.isSuccess(), qPrintable(created.errorText()));
        const QString bookmark = created.value().toString();
        // The folder's own name has a newline, so this shows that the path is encoded in the
        // bookmark rather than pasted into it.
        QVERIFY(!bookmark.contains(u'\n'));

        ChannelReply resolved = HostFixture::call(QStringLiteral("resolveBookmark"), bookmark);
        QVERIFY2(resolved.isSuccess(), qPrintable(resolved.errorText()));
        const QVariantMap expected{{QStringLiteral("path"), folder},
                                   {QStringLiteral("isStale"), false}};
        QCOMPARE(resolved.value().toMap(), expected);

        // Another folder under the same name: found, but stale.
        QVERIFY(QDir().rename(folder, path(QStringLiteral("moved"))));
        // The first folder was renamed, not deleted. While it exists its inode number cannot be
        // given out again, so the new folder is certain to have a different one.
        QVERIFY(QDir().mkdir(folder));
        resolved = HostFixture::call(QStringLiteral("resolveBookmark"), bookmark);
        QVERIFY2(resolved.isSuccess(), qPrintable(resolved.errorText()));
        QCOMPARE(resolved.value().toMap().value(QStringLiteral("path")).toString(), folder);
        QCOMPARE(resolved.value().toMap().value(QStringLiteral("isStale")), QVariant(true));

        // Gone altogether.
        QVERIFY(QDir().rmdir(folder));
        // The original folder still exists as "moved", yet the answer is ENOENT: a bookmark is
        // looked up by its path and does not follow the folder to a new name.
        resolved = HostFixture::call(QStringLiteral("resolveBookmark"), bookmark);
        QCOMPARE(resolved.code(), QStringLiteral("RESOLVE_ERROR"));
        QCOMPARE(resolved.message(), strerrorText(ENOENT));

        const ChannelReply missing =
            HostFixture::call(QStringLiteral("createBookmark"), path(QStringLiteral("nowhere")));
        QCOMPARE(missing.code(), QStringLiteral("BOOKMARK_ERROR"));
        QCOMPARE(missing.message(), strerrorText(ENOENT));
        // An empty path is reported like a missing folder, with BOOKMARK_ERROR and ENOENT, not as
        // an invalid argument.
        const ChannelReply empty = HostFixture::call(QStringLiteral("createBookmark"), QString());
        QCOMPARE(empty.code(), QStringLiteral("BOOKMARK_ERROR"));
        QCOMPARE(empty.message(), strerrorText(ENOENT));
    }

    void malformedBookmark_data()
    {
        // The rows start from one valid record and damage it in a single way. The device and inode
        // need not match the real /tmp, since only the form of the bookmark is at stake.
        BookmarkRecord record;
        record.path = "/tmp";
        record.device = 1;
        record.inode = 2;
        const QByteArray bytes = record.encode();
        const QString good = record.toBase64();
        // Proves that the undamaged text is accepted; otherwise the rows could be refused for a
        // reason they do not mean to test.
        QVERIFY(BookmarkRecord::fromBase64(good).has_value());

        QTest::addColumn<QString>("bookmark");
        QTest::newRow("empty") << QString();
        // Qt's default base64 decoding skips characters outside the alphabet, so this row and the
        // next would get through unless decoding is strict.
        QTest::newRow("line break") << good.left(8) + u'\n' + good.mid(8);
        QTest::newRow("trailing space") << good + u' ';
        // 29 bytes are nine groups of three and two over, which makes 40 characters ending in one
        // "=". Without that ending the two padding rows would not test what they say.
        QVERIFY(good.endsWith(u'=')); // a 29-byte record needs one padding character
        QTest::newRow("missing padding") << good.chopped(1);
        QTest::newRow("extra padding") << good + u'=';
        QTest::newRow("URL alphabet") << good.left(4) + u'-' + good.mid(5);
        QTest::newRow("bad character") << good.left(4) + u'*' + good.mid(5);
        QTest::newRow("not a record") << QStringLiteral("aGVsbG8gd29ybGQ=");
        // This and the next row are encoded afresh from 28 and 30 bytes. The base64 itself is
        // correct, so the record's own length has to give them away.
        QTest::newRow("record cut short") << QString::fromLatin1(bytes.chopped(1).toBase64());
        QTest::newRow("record with a byte more") << QString::fromLatin1((bytes + 'x').toBase64());
        QByteArray future = bytes;
        // Only the byte at offset 4 is overwritten; length and path stay as they were.
        future[4] = 2;
        QTest::newRow("unknown version") << QString::fromLatin1(future.toBase64());
        BookmarkRecord relative = record;
        // Encoded by BookmarkRecord itself and so consistent within; the path not starting at the
        // root is the only thing to refuse.
        relative.path = "tmp";
        QTest::newRow("relative path") << relative.toBase64();
    }

    void malformedBookmark()
    {
        QFETCH(QString, bookmark);
        // Malformed text must be turned away as INVALID_ARG. RESOLVE_ERROR would mean that it had
        // been taken for a bookmark and looked up on disk.
        const ChannelReply reply = HostFixture::call(QStringLiteral("resolveBookmark"), bookmark);
        QCOMPARE(reply.code(), QStringLiteral("INVALID_ARG"));
        QCOMPARE(reply.message(), QStringLiteral("Bookmark data required"));
    }

    void copyToClipboard()
    {
        const QString folder = path(oddName);
        QVERIFY(QDir().mkdir(folder));
        // Cleared first, so that content left from earlier cannot satisfy the checks.
        QGuiApplication::clipboard()->clear();
        const ChannelReply reply = HostFixture::call(QStringLiteral("copyToClipboard"), folder);
        QVERIFY(reply.isSuccess());
        const QUrl url = QUrl::fromLocalFile(folder);
        // QTRY_COMPARE keeps the event loop running until the values match or its time is up, so
        // the clipboard may be filled after the reply.
        QTRY_COMPARE(QGuiApplication::clipboard()->mimeData()->urls(), QList<QUrl>{url});
        // File managers read this format as an action word followed by one URL per line. The
        // encoded URL holds the odd name's newline as %0A, so it stays on one line.
        QCOMPARE(QGuiApplication::clipboard()->mimeData()->data(
                     QStringLiteral("x-special/gnome-copied-files")),
                 "copy\n" + url.toEncoded());
    }

    void revealInFinder()
    {
        UrlCatcher catcher;
        // Takes over the file scheme for the whole process, so no file manager is started and the
        // URL can be inspected.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        const QString item = path(oddName);
        QVERIFY(FixtureFiles::write(item, "x"));
        const ChannelReply reply = HostFixture::call(QStringLiteral("revealInFinder"), item);
        QVERIFY(reply.isSuccess());
        // The URL names the file itself, not its parent folder, and exactly one must arrive.
        QTRY_COMPARE(catcher.opened, QList<QUrl>{QUrl::fromLocalFile(item)});
        // The catcher is a local object, so the handler is withdrawn before it goes out of scope.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    }
};

} // namespace tarvik_tests::file_services_test

// The .moc include below must stay: the Q_OBJECT classes are declared in a source file, and their
// meta-object code is compiled in through it.
TARVIK_TEST_MAIN(tarvik_tests::file_services_test::FileServicesTest)
#include "file_services_test.moc"
