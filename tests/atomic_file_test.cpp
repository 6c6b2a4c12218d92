/*
 * Runs Tarvik's ways of rewriting a file against real files in temporary folders and checks what
 * is left on disk. The small helpers make files and read back content, mode, attributes and folder
 * entries, and rewrite() lets one test body drive the replace, edit and group ways by name. The
 * tests compare the folder after each rewrite with an exact list of names, so a stray temporary
 * file fails them just as wrong content does. The sweep tests share one folder and two process ids
 * set up in initTestCase(), which is why they clean up after themselves; the others make a folder
 * of their own.
 */
#include "services/operations/file_service.h"
#include "services/writes/atomic_file.h"
#include "services/writes/atomic_file_group.h"
#include "services/writes/journal_step_recorder.h"
#include "services/writes/journal_step_scope.h"
#include "services/writes/leftover_files.h"
#include "support/fixture_files.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace tarvik_tests::atomic_file_test {

using namespace tarvik;

// Each change made here is a step of its own.
constexpr JournalStepHandle ownStep = JournalStepHandle::ownStep();

namespace {

// Returns the full path, or an empty string when the file can't be opened or takes fewer bytes
// than given. Existing content is truncated. Empty content counts as success, since write() then
// returns 0 and the size is 0 too; the birth time probe depends on that. The file is closed on
// return, so callers can read it or change its mode at once.
QString makeFile(const QString &dir, const QString &name, const QByteArray &content)
{
    const QString path = dir + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return {};
    return path;
}

// Hidden files are asked for because the temporary files have names that start with a dot; without
// that flag a leftover would go unseen. Folders are left out, and so are pipes and dangling links,
// which QDir lists only with the System flag.
QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Follows links, and yields 0 when the file can't be examined because the struct starts out
// zeroed.
mode_t modeOf(const QString &path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    // Drops the file type bits but keeps the three special bits above 0777, so that a mode such as
    // 02604 can be compared whole.
    return st.st_mode & 07777;
}

// The writer callback that the rewrites get. A short write or an error (-1) differs from the size
// and so comes back as false, which tells the rewrite to give up.
bool writeText(QIODevice &out, const QByteArray &text)
{
    return out.write(text) == text.size();
}

// Lowers the largest file this process may write, so that a write fails
// halfway as it would on a full disk; restores the old limit when done.
class FileSizeLimit
{
public:
    // The limit covers the whole process, so an object of this class should live only around the
    // call under test. It caps the size a file can grow to, not the sum of the bytes written.
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        // By default SIGXFSZ ends the process. Once it is ignored, a write past the limit fails
        // with an error instead, which is what the code under test has to handle. This is done
        // before the limit is lowered, so there is no moment when the signal could strike.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        // Only the soft limit goes down. The hard limit stays as it was, so an ordinary process
        // may raise the soft one again in the destructor.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        // Comes after the limit is lifted, the reverse of the constructor's order, so the default
        // action is not back while the low limit still applies.
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    // Both limits as found; the constructor derives the lowered one from this copy, and the
    // destructor puts it back unchanged.
    rlimit m_old {};
    // What std::signal() returned for SIGXFSZ, normally the default action.
    void (*m_oldHandler)(int) = nullptr;
};


// A POSIX ACL as Linux stores it in system.posix_acl_access: a version, then
// (tag, permissions, id) entries in tag order. Owner rw-, user 4242 rw-, group
// r--, mask rw-, others r--: a file whose mode shows rw- for the group.
QByteArray sampleAcl()
{
    // The result is 44 bytes: 4 for the version and 8 for each of the five entries. With an access
    // list in place the group bits of the mode show the mask, so the mode reads 0664 although the
    // group itself may only read. A rewrite that carried over the mode alone would give the group
    // write access and lose user 4242, and this sample makes that visible.
    QByteArray acl;
    // Lowest byte first, whatever the machine's own byte order: 4242 is 0x1092 and becomes 92 10
    // 00 00.
    const auto add32 = [&acl](quint32 v) {
        for (int i = 0; i < 4; ++i)
            acl.append(char((v >> (8 * i)) & 0xff));
    };
    // Tag and permissions take two bytes each, then the id four. The entry for user 4242 comes out
    // as 02 00 06 00 92 10 00 00.
    const auto entry = [&](quint16 tag, quint16 perm, quint32 id) {
        acl.append(char(tag & 0xff)).append(char(tag >> 8));
        acl.append(char(perm & 0xff)).append(char(perm >> 8));
        add32(id);
    };
    add32(2);
    // Entries that name no particular user or group carry an id with all bits set.
    entry(0x01, 6, 0xffffffff); // owner
    entry(0x02, 6, 4242);       // one more user
    entry(0x04, 4, 0xffffffff); // group
    entry(0x10, 6, 0xffffffff); // mask
    entry(0x20, 4, 0xffffffff); // others
    return acl;
}

QByteArray attribute(const QString &path, const char *name)
{
    char value[256];
    const ssize_t len = ::lgetxattr(QFile::encodeName(path).constData(), name, value, sizeof value);
    return len < 0 ? QByteArray("<none>") : QByteArray(value, int(len));
}

// Creates the attribute or overwrites it, as flags of 0 allow both. The size is passed explicitly
// because the access list contains zero bytes. False can simply mean that the file system or the
// user's rights don't permit the attribute, so callers decide whether that matters.
bool setAttribute(const QString &path, const char *name, const QByteArray &value)
{
    return ::lsetxattr(QFile::encodeName(path).constData(), name, value.constData(),
                       size_t(value.size()), 0)
           == 0;
}

// Rewrites `path` with `content` in one of the three ways Tarvik has.
AtomicFile::Result rewrite(const QString &way, const QString &path, const QByteArray &content,
                           const JournalStepHandle &step = ownStep)
{
    const auto write = [&content](QIODevice &out) { return writeText(out, content); };
    if (way == QLatin1String("edit")) {
        // The edit way hands over the path of a copy rather than an open device, so the content is
        // written to that path and not through the writer above.
        return AtomicFile::editCopy(step, path, [&content](const QString &copy) {
            return FixtureFiles::write(copy, content);
        });
    }
    if (way == QLatin1String("group")) {
        AtomicFileGroup group(step);
        // A failed stage ends here with its own result, so the caller sees that error and commit()
        // isn't reached.
        if (AtomicFile::Result staged = group.stage(path, write); !staged.ok)
            return staged;
        // One file was staged, so its result is the first. Should the list be empty, value(0)
        // gives a default result instead of reading past the end.
        return group.commit().value(0);
    }
    // Any other word ends up here, so a misspelt way in a data row would quietly test the plain
    // replacement.
    return AtomicFile::replace(step, path, write);
}

} // namespace

// A slot ending in _data supplies the rows for the slot of the same name, which then runs once per
// row. A failing QVERIFY or QCOMPARE returns from its slot at once, so anything that has to be
// restored is restored before the checks.
class AtomicFileTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_sweepDir;
    // Filled in by initTestCase(), which Qt Test runs before the data functions, so the rows can
    // build file names from it.
    qint64 m_endedPid = 0;
    QProcess m_running; // a live process that is not this one

private Q_SLOTS:
    void initTestCase()
    {
        // Points Qt's standard paths at test locations, so that settings or data stored there
        // don't mix with the user's own. It has to happen before other code asks for those paths.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_sweepDir.isValid());
        // The id a finished child had: it was reaped, no process has it now.
        QProcess ended;
        // The shell prints its own id. It is taken from the output because QProcess reports an id
        // of 0 once the child has finished.
        ended.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo $$")});
        QVERIFY(ended.waitForFinished());
        m_endedPid = ended.readAllStandardOutput().trimmed().toLongLong();
        QVERIFY(m_endedPid > 0);
        // Without arguments cat waits on its standard input, so it stays alive for as long as the
        // write channel is open.
        m_running.start(QStringLiteral("cat"), {});
        QVERIFY(m_running.waitForStarted());
    }

    void cleanupTestCase()
    {
        // End of input lets cat exit by itself. Waiting for it afterwards keeps QProcess from
        // being destroyed while its child still runs.
        m_running.closeWriteChannel();
        m_running.waitForFinished();
    }

    // Any legal name, up to 255 bytes, is rewritten in each way: the temporary
    // file beside it has a short name of its own, and none is left behind.
    void longNamesAreRewritten_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("name");
        // Letters and bytes differ here: the third kind of row has 1 + 125 + 4 = 130 letters but 1
        // + 250 + 4 = 255 bytes. A length check that counts letters would take that name for a
        // short one.
        const QString umlaut = QStringLiteral("\u00FC"); // two bytes in UTF-8
        for (const QString &way : QStringList{"replace", "edit", "group"}) {
            // 244 letters and the four of ".jpg" make 248 bytes, which leaves 7 below the limit. A
            // temporary name formed by adding 8 or more bytes to it would be refused, and at 255
            // bytes a single added byte is too much.
            QTest::addRow("%s, 248 bytes", qPrintable(way))
                << way << QString(244, QLatin1Char('a')) + QStringLiteral(".jpg");
            QTest::addRow("%s, 255 bytes", qPrintable(way))
                << way << QString(251, QLatin1Char('b')) + QStringLiteral(".jpg");
            QTest::addRow("%s, 255 bytes of two-byte letters", qPrintable(way))
                << way << QStringLiteral("c") + umlaut.repeated(125) + QStringLiteral(".jpg");
        }
    }

    void longNamesAreRewritten()
    {
        QFETCH(QString, way);
        QFETCH(QString, name);
        // Guards the arithmetic of the rows. The size is taken after encoding, since the file
        // system counts bytes.
        QVERIFY(QFile::encodeName(name).size() >= 248 && QFile::encodeName(name).size() <= 255);
        const QTemporaryDir dir;
        const QString path = makeFile(dir.path(), name, "old");
        QVERIFY(!path.isEmpty());
        const AtomicFile::Result written = rewrite(way, path, "new");
        QVERIFY2(written.ok, qPrintable(written.error));
        QCOMPARE(FixtureFiles::read(path), QByteArray("new"));
        QCOMPARE(entries(dir.path()), QStringList{name});
    }

    // Each row changes one property of the form ".tarvik-<process id>-<six characters>". Only a
    // regular file of exactly that form whose process has ended may go; everything else, however
    // alike, has to stay.
    void sweepsOnlyOursOfEndedProcesses_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("removed");
        const QString ended = QString::number(m_endedPid);
        const QString live = QString::number(m_running.processId());
        const QString self = QString::number(QCoreApplication::applicationPid());
        QTest::newRow("ours, its process ended")
            << QStringLiteral(".tarvik-%1-aB3dE9").arg(ended) << "file" << true;
        QTest::newRow("ours, its process still runs")
            << QStringLiteral(".tarvik-%1-aB3dE9").arg(live) << "file" << false;
        QTest::newRow("ours, this very process")
            << QStringLiteral(".tarvik-%1-aB3dE9").arg(self) << "file" << false;
        QTest::newRow("a folder of that name")
            << QStringLiteral(".tarvik-%1-dir000").arg(ended) << "folder" << false;
        QTest::newRow("a link of that name")
            << QStringLiteral(".tarvik-%1-lnk000").arg(ended) << "link" << false;
        QTest::newRow("another program's hidden file")
            << QStringLiteral(".k01.jpg.aTYRdr") << "file" << false;
        QTest::newRow("the form, but no process id")
            << QStringLiteral(".tarvik-notes-aB3dE9") << "file" << false;
        QTest::newRow("the form, but a longer tail")
            << QStringLiteral(".tarvik-%1-aB3dE9x").arg(ended) << "file" << false;
        QTest::newRow("a user's file that starts alike")
            << QStringLiteral(".tarvik-settings") << "file" << false;
    }

    // Puts a single entry into the shared folder, sweeps, and expects the sweep to report exactly
    // the names it removed.
    void sweepsOnlyOursOfEndedProcesses()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(bool, removed);
        const QString path = m_sweepDir.filePath(name);
        if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(path));
        else if (kind == QLatin1String("link"))
            QVERIFY(QFile::link(m_sweepDir.filePath(QStringLiteral("target")), path));
        else
            QVERIFY(FixtureFiles::write(path, "half a photo"));
        // An empty list is expected when the entry stays, so a sweep that wrongly reports a name
        // fails here even if the entry is still on disk.
        QCOMPARE(LeftoverFiles::sweep(m_sweepDir.path()),
                 removed ? QStringList{name} : QStringList());
        // exists() follows links and is false for the dangling one, so the link has to be asked
        // for separately; otherwise it would count as removed.
        QCOMPARE(QFileInfo::exists(path) || QFileInfo(path).isSymLink(), !removed);
        // The next row uses the same folder, so nothing may remain. For a file that was already
        // swept, remove() merely returns false.
        if (kind == QLatin1String("folder"))
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    }

    // Opening the folder sweeps; the photo beside the leftover stays as it was.
    void listingTheFolderSweepsAndSaysSo()
    {
        const QString photo = FixtureFiles::makeJpeg(m_sweepDir.path(), QStringLiteral("k01.jpg"));
        const QByteArray bytes = FixtureFiles::read(photo);
        // Same form as the names in the rows above, with the id of the finished child, so the
        // sweep may take it.
        const QString leftover = m_sweepDir.filePath(QStringLiteral(".tarvik-%1-Qx7Zp0").arg(m_endedPid));
        QVERIFY(FixtureFiles::write(leftover, bytes.left(100)));
        // The service is a temporary that lives until the end of this statement, so waiting for
        // the coroutine has to be part of the same statement.
        const FileService::Listing listing =
            QCoro::waitFor(FileService().listDirectory(m_sweepDir.path()));
        QCOMPARE(listing.notice,
                 QStringLiteral("Removed 1 temporary file an interrupted change left in %1")
                     .arg(m_sweepDir.path()));
        QVERIFY(!QFileInfo::exists(leftover));
        QCOMPARE(FixtureFiles::read(photo), bytes);
        // A second listing finds nothing to remove, so its notice is empty: the message appears
        // once for each removal, not on every visit.
        QCOMPARE(QCoro::waitFor(FileService().listDirectory(m_sweepDir.path())).notice, QString());
        QFile::remove(photo);
    }


    // The replacement is a new file, so mode and attributes don't come along by themselves. The
    // mode 0640 is chosen because it differs from the 0644 that a new file gets under the usual
    // umask of 022.
    void replaceKeepsModeAndCreationRecord()
    {
        QTemporaryDir dir;
        const QString path = makeFile(dir.path(), QStringLiteral("note.txt"), "old");
        const QByteArray native = QFile::encodeName(path);
        QVERIFY(::chmod(native.constData(), 0640) == 0);
        // Not every file system takes user attributes. Where this fails the attribute check below
        // is left out, while content and mode are still compared.
        const bool xattrs = ::setxattr(native.constData(), AtomicFile::createdAttribute,
                                       "1234", 4, 0) == 0;

        const AtomicFile::Result result = AtomicFile::replace(ownStep, 
            path, [](QIODevice &out) { return writeText(out, "new content"); });

        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(FixtureFiles::read(path), QByteArray("new content"));
        QCOMPARE(modeOf(path), mode_t(0640));
        if (xattrs) {
            // The attribute is stored without a closing zero. The zeroed buffer supplies one, so
            // the QByteArray below ends after the four digits.
            char value[16] = {};
            QCOMPARE(::getxattr(native.constData(), AtomicFile::createdAttribute, value,
                                sizeof value), ssize_t(4));
            QCOMPARE(QByteArray(value), QByteArray("1234"));
        }
        QCOMPARE(entries(dir.path()), QStringList{"note.txt"});
    }

    // Without a record, the replacement records the original's birth time, so the
    // file's creation date survives the rewrite.
    void replaceRecordsBirthTime()
    {
        QTemporaryDir dir;
        const QString path = makeFile(dir.path(), QStringLiteral("photo.jpg"), "old");
        const QByteArray native = QFile::encodeName(path);
        struct statx stx {};
        QVERIFY(::statx(AT_FDCWD, native.constData(), 0, STATX_BTIME, &stx) == 0);
        // statx() can succeed without filling in the birth time; only the mask tells whether the
        // field holds a value.
        if (!(stx.stx_mask & STATX_BTIME))
            QSKIP("the file system keeps no birth time");
        // Milliseconds since 1970, with the remainder cut off: 5 s and 123456789 ns give 5123.
        const qint64 born = qint64(stx.stx_btime.tv_sec) * 1000 + stx.stx_btime.tv_nsec / 1000000;
        // Until a file made now is born on a later millisecond: a replacement that
        // does not carry the birth time over then shows.
        const QByteArray probe = QFile::encodeName(dir.filePath(QStringLiteral("probe")));
        // The probe is deleted and made anew on each try, because rewriting an existing file would
        // leave its birth time alone. With born at 5123, a probe from 5123.9 still gives 5123 and
        // the wait goes on; one from 5124 ends it. From then on a replacement's own birth time
        // can't equal the original's by chance.
        QVERIFY(QTest::qWaitFor([&] {
            QFile::remove(QFile::decodeName(probe));
            struct statx made {};
            return !makeFile(dir.path(), QStringLiteral("probe"), "").isEmpty()
                && ::statx(AT_FDCWD, probe.constData(), 0, STATX_BTIME, &made) == 0
                && qint64(made.stx_btime.tv_sec) * 1000 + made.stx_btime.tv_nsec / 1000000 > born;
        }));
        QFile::remove(QFile::decodeName(probe));
        const auto write = [](QIODevice &out) { return writeText(out, "new"); };
        QVERIFY(AtomicFile::replace(ownStep, path, write).ok);
        char value[32] = {};
        if (::getxattr(native.constData(), AtomicFile::createdAttribute, value, sizeof value) < 0)
            QSKIP("no user extended attributes here");
        // The record is the decimal text of the milliseconds, so it can be compared with born
        // directly.
        QCOMPARE(QByteArray(value).toLongLong(), born);
    }

    // Appending shows that the copy starts out with the original's content: "abc" plus "def" must
    // give "abcdef". An empty copy would end as "def".
    void editCopyReplacesWithEditedCopy()
    {
        QTemporaryDir dir;
        const QString path = makeFile(dir.path(), QStringLiteral("a.bin"), "abc");
        const AtomicFile::Result result = AtomicFile::editCopy(ownStep, path, [](const QString &copy) {
            QFile file(copy);
            return file.open(QIODevice::Append) && file.write("def") == 3;
        });
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(FixtureFiles::read(path), QByteArray("abcdef"));
        QCOMPARE(entries(dir.path()), QStringList{"a.bin"});
    }

    // Every way a rewrite can fail leaves the original byte for byte and no
    // temporary file behind.
    void failureLeavesOriginal_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("writer gives up") << "abandon";
        QTest::newRow("disk fills halfway") << "full";
        QTest::newRow("read-only file") << "readonly-file";
        QTest::newRow("read-only folder") << "readonly-folder";
        QTest::newRow("edit gives up") << "edit-abandon";
        QTest::newRow("missing file") << "missing";
    }

    void failureLeavesOriginal()
    {
        QFETCH(QString, failure);
        QTemporaryDir dir;
        // The sizes fit the limit of the "full" row: the original's 200000 bytes lie below 300000,
        // and the replacement's 400000 lie above it, so writing breaks off after some of the new
        // content has been stored.
        const QByteArray original(200000, 'o');
        const QString path = makeFile(dir.path(), QStringLiteral("photo.jpg"), original);
        const QByteArray native = QFile::encodeName(path);
        const QByteArray folder = QFile::encodeName(dir.path());
        const QByteArray replacement(400000, 'n');
        auto write = [&](QIODevice &out) { return writeText(out, replacement); };

        AtomicFile::Result result;
        if (failure == QLatin1String("abandon")) {
            // Something is written before the callback returns false, so the rewrite has partial
            // content to throw away. The return value alone has to stop it, as no write failed.
            result = AtomicFile::replace(ownStep, path, [](QIODevice &out) {
                writeText(out, "partial");
                return false;
            });
        } else if (failure == QLatin1String("full")) {
            // Lives only in this branch, so the old limit is back before the checks below run. The
            // original was made before it and isn't affected.
            FileSizeLimit limit(300000);
            result = AtomicFile::replace(ownStep, path, write);
        } else if (failure == QLatin1String("readonly-file")) {
            ::chmod(native.constData(), 0444);
            result = AtomicFile::replace(ownStep, path, write);
            // The file must still be read-only, so a rewrite may not get its way by loosening the
            // mode and leaving it so.
            QCOMPARE(modeOf(path), mode_t(0444));
        } else if (failure == QLatin1String("readonly-folder")) {
            ::chmod(folder.constData(), 0555);
            // No check stands between the two mode changes: a failing one would return early and
            // leave a folder that QTemporaryDir can't empty.
            result = AtomicFile::replace(ownStep, path, write);
            ::chmod(folder.constData(), 0755);
        } else if (failure == QLatin1String("edit-abandon")) {
            result = AtomicFile::editCopy(ownStep, path, [](const QString &) { return false; });
        } else {
            // A rewrite needs an existing file. It must fail for a missing one and not create it.
            result = AtomicFile::replace(ownStep, dir.filePath(QStringLiteral("gone.jpg")), write);
            QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("gone.jpg"))));
        }

        QVERIFY(!result.ok);
        QVERIFY(!result.error.isEmpty());
        // For the missing file these two checks still hold, because photo.jpg lies beside it
        // untouched.
        QCOMPARE(FixtureFiles::read(path), original);
        QCOMPARE(entries(dir.path()), QStringList{"photo.jpg"});
    }

    void rewriteKeepsWhatTheFileHad_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("way");
        // Three ways and five kinds make 15 rows.
        for (const char *way : {"replace", "edit", "group"}) {
            for (const char *kind : {"xattr", "acl", "mode", "link", "hard link"})
                QTest::addRow("%s, %s", kind, way) << kind << way;
        }
    }

    void rewriteKeepsWhatTheFileHad()
    {
        QFETCH(QString, kind);
        QFETCH(QString, way);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("photos")));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("elsewhere")));
        const QString folder = dir.filePath(QStringLiteral("photos"));
        const QString path = makeFile(folder, QStringLiteral("photo.jpg"), "old");
        const QByteArray native = QFile::encodeName(path);
        // The name handed to the rewrite. It differs from path only in the link rows, where the
        // rewrite is given the link while the checks look at the real file.
        QString named = path;
        bool trusted = false;
        if (kind == QLatin1String("xattr")) {
            QVERIFY(setAttribute(path, "user.xdg.tags", "holiday,family"));
            QVERIFY(setAttribute(path, "user.xdg.comment", "Åsa at the lake"));
            // Ordinary users can't set this attribute, so failing here is accepted and the
            // matching check is skipped.
            trusted = setAttribute(path, "trusted.tarvik.test", "kept"); // root only
        } else if (kind == QLatin1String("acl")) {
            QVERIFY(setAttribute(path, "system.posix_acl_access", sampleAcl()));
            // Shows that the access list took effect: the group bits now display the mask, rw-,
            // rather than the group's own r--.
            QCOMPARE(modeOf(path), mode_t(0664));
        } else if (kind == QLatin1String("mode")) {
            // The leading 2 is the set-group-ID bit. A rewrite that copied only the lower nine
            // bits would give 0604.
            QCOMPARE(::chmod(native.constData(), 02604), 0);
        } else if (kind == QLatin1String("hard link")) {
            // Two names for one file. Putting a new file at one name can't reach the other, which
            // goes on naming the old content.
            QCOMPARE(::link(native.constData(),
                            QFile::encodeName(dir.filePath(QStringLiteral("elsewhere/twin.jpg")))
                                .constData()),
                     0);
        } else {
            named = dir.filePath(QStringLiteral("elsewhere/photo.jpg"));
            // A relative link is resolved from the folder it lies in, so "../photos/photo.jpg"
            // leads out of elsewhere and into photos.
            QVERIFY(QFile::link(QStringLiteral("../photos/photo.jpg"), named));
        }

        QStringList notices;
        AtomicFile::Result result;
        {
            // The scope ends at the closing brace below, so the notices are fetched inside the
            // block. They are also needed for the checks further down, hence the variables
            // declared outside it.
            const JournalStepScope step(QStringLiteral("Rewrite"));
            result = rewrite(way, named, "new content", step.handle());
            notices = step.notices();
        }
        QVERIFY2(result.ok, qPrintable(result.error));

        QCOMPARE(FixtureFiles::read(path), QByteArray("new content"));
        QCOMPARE(entries(folder), QStringList{"photo.jpg"});
        // Except for the hard link, everything is kept, so there is nothing to tell the user.
        if (kind != QLatin1String("hard link"))
            QCOMPARE(notices, QStringList());
        if (kind == QLatin1String("xattr")) {
            QCOMPARE(attribute(path, "user.xdg.tags"), QByteArray("holiday,family"));
            QCOMPARE(attribute(path, "user.xdg.comment"), QByteArray("Åsa at the lake"));
            if (trusted)
                QCOMPARE(attribute(path, "trusted.tarvik.test"), QByteArray("kept"));
        } else if (kind == QLatin1String("acl")) {
            QCOMPARE(attribute(path, "system.posix_acl_access"), sampleAcl());
            QCOMPARE(modeOf(path), mode_t(0664));
        } else if (kind == QLatin1String("mode")) {
            QCOMPARE(modeOf(path), mode_t(02604));
        } else if (kind == QLatin1String("hard link")) {
            // The other name keeps the old content, and the user is told so.
            QCOMPARE(FixtureFiles::read(dir.filePath(QStringLiteral("elsewhere/twin.jpg"))),
                     QByteArray("old"));
            QCOMPARE(notices.size(), 1);
            QVERIFY2(notices.first().startsWith(path + QStringLiteral(": 1 other hard link of it "
                                                                      "keeps the old content")),
                     qPrintable(notices.first()));
        } else {
            // The link stays a link to the rewritten file in its own folder.
            QVERIFY(QFileInfo(named).isSymLink());
            // symLinkTarget() gives an absolute path even for a relative link, so it is compared
            // with the absolute path of the file.
            QCOMPARE(QFileInfo(named).symLinkTarget(), QFileInfo(path).absoluteFilePath());
            QCOMPARE(entries(dir.filePath(QStringLiteral("elsewhere"))), QStringList{"photo.jpg"});
        }
    }

    // The three changes differ in what is left to notice: another file under the same name, the
    // same file with more content, or no file at all.
    void aFileChangedMeanwhileIsLeftAlone_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("way");
        for (const char *way : {"replace", "edit", "group"}) {
            for (const char *change : {"replaced", "written", "removed"})
                QTest::addRow("%s, %s", change, way) << change << way;
        }
    }

    void aFileChangedMeanwhileIsLeftAlone()
    {
        QFETCH(QString, change);
        QFETCH(QString, way);
        QTemporaryDir dir;
        const QString path = makeFile(dir.path(), QStringLiteral("photo.jpg"), "old");
        const QString other = makeFile(dir.path(), QStringLiteral("other.tmp"), "theirs");
        // Another program acts while our replacement is being written.
        const auto meanwhile = [&] {
            if (change == QLatin1String("replaced"))
                return ::rename(QFile::encodeName(other).constData(),
                                QFile::encodeName(path).constData())
                       == 0;
            if (change == QLatin1String("removed"))
                return QFile::remove(path);
            QFile file(path);
            // Adds 7 bytes to the 3 of "old", so the size changes as well and not just the time of
            // the last write.
            return file.open(QIODevice::Append) && file.write("+theirs") == 7;
        };
        AtomicFile::Result result;
        if (way == QLatin1String("edit")) {
            // For edit and replace the change happens inside the callback, after the rewrite has
            // begun and before it puts the new content in place.
            result = AtomicFile::editCopy(ownStep, path, [&](const QString &copy) {
                return meanwhile() && FixtureFiles::write(copy, "ours");
            });
        } else if (way == QLatin1String("group")) {
            AtomicFileGroup group(ownStep);
            QVERIFY(group.stage(path, [](QIODevice &out) { return writeText(out, "ours"); }).ok);
            // A group has a natural gap: the content is staged and commit() hasn't run. Commit
            // must therefore look at the file again and not rely on what stage() saw.
            QVERIFY(meanwhile());
            result = group.commit().value(0);
        } else {
            result = AtomicFile::replace(ownStep, path, [&](QIODevice &out) {
                return meanwhile() && writeText(out, "ours");
            });
        }
        QVERIFY(!result.ok);
        QCOMPARE(result.error, AtomicFile::changedMeanwhile());
        if (change == QLatin1String("removed")) {
            // The rewrite must not bring back a file that someone else has removed.
            QCOMPARE(entries(dir.path()), QStringList{"other.tmp"});
        } else {
            QCOMPARE(FixtureFiles::read(path),
                     change == QLatin1String("replaced") ? QByteArray("theirs")
                                                         : QByteArray("old+theirs"));
            // Renaming used up other.tmp, which leaves one file; after an append both are still
            // there. A further entry would be a leftover of ours.
            QCOMPARE(entries(dir.path()).size(), change == QLatin1String("replaced") ? 1 : 2);
        }
    }

    // Each row puts something else at the place where notes.md is to be written. The regular file
    // may be overwritten and the empty place filled; the other four have to be refused.
    void anOwnFileIsNeverWrittenThroughALink_data()
    {
        QTest::addColumn<QString>("place");
        QTest::newRow("link") << "link";
        QTest::newRow("dangling link") << "dangling";
        QTest::newRow("folder") << "folder";
        QTest::newRow("pipe") << "pipe";
        QTest::newRow("regular file") << "file";
        QTest::newRow("nothing") << "none";
    }

    void anOwnFileIsNeverWrittenThroughALink()
    {
        QFETCH(QString, place);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("photos")));
        const QString folder = dir.filePath(QStringLiteral("photos"));
        const QString victim = makeFile(dir.path(), QStringLiteral("victim.txt"), "victim");
        const QString path = folder + QStringLiteral("/notes.md");
        const QByteArray native = QFile::encodeName(path);
        if (place == QLatin1String("link"))
            QVERIFY(QFile::link(QStringLiteral("../victim.txt"), path));
        else if (place == QLatin1String("dangling"))
            QVERIFY(QFile::link(QStringLiteral("../created.txt"), path));
        else if (place == QLatin1String("folder"))
            QVERIFY(QDir(folder).mkdir(QStringLiteral("notes.md")));
        else if (place == QLatin1String("pipe"))
            QCOMPARE(::mkfifo(native.constData(), 0644), 0);
        else if (place == QLatin1String("file"))
            QVERIFY(makeFile(folder, QStringLiteral("notes.md"), "older notes") == path);

        const AtomicFile::Result result =
            AtomicFile::writeOwn(ownStep, folder, QStringLiteral("notes.md"), "our notes");
        // Checked in every row, before success or failure is looked at: nothing outside the folder
        // may change either way.
        QCOMPARE(FixtureFiles::read(victim), QByteArray("victim"));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("created.txt"))));
        if (place == QLatin1String("file") || place == QLatin1String("none")) {
            QVERIFY2(result.ok, qPrintable(result.error));
            QCOMPARE(FixtureFiles::read(path), QByteArray("our notes"));
        } else {
            QVERIFY(!result.ok);
            QVERIFY(!result.error.isEmpty());
        }
        // The System flag makes QDir list pipes and dangling links too. One entry in each row
        // means that what was refused is still in place and that no temporary file lies beside it.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                        | QDir::NoDotAndDotDot),
                 QStringList{"notes.md"});
    }
};

} // namespace tarvik_tests::atomic_file_test

// A class with Q_OBJECT inside a .cpp file needs its moc output in the same source, so the include
// below has to stay after the class.
TARVIK_TEST_GUILESS_MAIN(tarvik_tests::atomic_file_test::AtomicFileTest)
#include "atomic_file_test.moc"
