#include "services/writes/atomic_file.h"
#include "support/fixture_files.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace {

QString makeFile(const QString &dir, const QString &name, const QByteArray &content)
{
    const QString path = dir + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return {};
    return path;
}

QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

mode_t modeOf(const QString &path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

bool writeText(QIODevice &out, const QByteArray &text)
{
    return out.write(text) == text.size();
}

// Lowers the largest file this process may write, so that a write fails
// halfway as it would on a full disk; restores the old limit when done.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old {};
    void (*m_oldHandler)(int) = nullptr;
};

} // namespace

class AtomicFileTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void replaceKeepsModeAndCreationRecord()
    {
        QTemporaryDir dir;
        const QString path = makeFile(dir.path(), QStringLiteral("note.txt"), "old");
        const QByteArray native = QFile::encodeName(path);
        QVERIFY(::chmod(native.constData(), 0640) == 0);
        const bool xattrs = ::setxattr(native.constData(), AtomicFile::createdAttribute,
                                       "1234", 4, 0) == 0;

        const AtomicFile::Result result = AtomicFile::replace(
            path, [](QIODevice &out) { return writeText(out, "new content"); });

        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(FixtureFiles::read(path), QByteArray("new content"));
        QCOMPARE(modeOf(path), mode_t(0640));
        if (xattrs) {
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
        if (!(stx.stx_mask & STATX_BTIME))
            QSKIP("the file system keeps no birth time");
        const qint64 born = qint64(stx.stx_btime.tv_sec) * 1000 + stx.stx_btime.tv_nsec / 1000000;
        QTest::qWait(20);
        const auto write = [](QIODevice &out) { return writeText(out, "new"); };
        QVERIFY(AtomicFile::replace(path, write).ok);
        char value[32] = {};
        if (::getxattr(native.constData(), AtomicFile::createdAttribute, value, sizeof value) < 0)
            QSKIP("no user extended attributes here");
        QCOMPARE(QByteArray(value).toLongLong(), born);
    }

    void editCopyReplacesWithEditedCopy()
    {
        QTemporaryDir dir;
        const QString path = makeFile(dir.path(), QStringLiteral("a.bin"), "abc");
        const AtomicFile::Result result = AtomicFile::editCopy(path, [](const QString &copy) {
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
        const QByteArray original(200000, 'o');
        const QString path = makeFile(dir.path(), QStringLiteral("photo.jpg"), original);
        const QByteArray native = QFile::encodeName(path);
        const QByteArray folder = QFile::encodeName(dir.path());
        const QByteArray replacement(400000, 'n');
        auto write = [&](QIODevice &out) { return writeText(out, replacement); };

        AtomicFile::Result result;
        if (failure == QLatin1String("abandon")) {
            result = AtomicFile::replace(path, [](QIODevice &out) {
                writeText(out, "partial");
                return false;
            });
        } else if (failure == QLatin1String("full")) {
            FileSizeLimit limit(300000);
            result = AtomicFile::replace(path, write);
        } else if (failure == QLatin1String("readonly-file")) {
            ::chmod(native.constData(), 0444);
            result = AtomicFile::replace(path, write);
            QCOMPARE(modeOf(path), mode_t(0444));
        } else if (failure == QLatin1String("readonly-folder")) {
            ::chmod(folder.constData(), 0555);
            result = AtomicFile::replace(path, write);
            ::chmod(folder.constData(), 0755);
        } else if (failure == QLatin1String("edit-abandon")) {
            result = AtomicFile::editCopy(path, [](const QString &) { return false; });
        } else {
            result = AtomicFile::replace(dir.filePath(QStringLiteral("gone.jpg")), write);
            QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("gone.jpg"))));
        }

        QVERIFY(!result.ok);
        QVERIFY(!result.error.isEmpty());
        QCOMPARE(FixtureFiles::read(path), original);
        QCOMPARE(entries(dir.path()), QStringList{"photo.jpg"});
    }
};

QTEST_GUILESS_MAIN(AtomicFileTest)
#include "atomic_file_test.moc"
