/*
 * Runs AtomicFileGroup on real files in temporary directories: new contents are staged first,
 * replace the originals only at commit, and are dropped if the group is destroyed without one.
 * Since the staged data has to live somewhere meanwhile, two tests list the directory with hidden
 * files included to show that nothing is left behind.
 */
#include "services/writes/atomic_file_group.h"
#include "support/fixture_files.h"
#include "support/test_main.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <sys/xattr.h>

namespace tarvik_tests::atomic_file_group_test {

using namespace tarvik;

// Each change made here is a step of its own.
constexpr JournalStepHandle ownStep = JournalStepHandle::ownStep();

namespace {

// Builds the callback that stage uses to fill a file. It holds its own copy of the bytes and
// returns false on a short or failed write.
std::function<bool(QIODevice &)> writing(const QByteArray &bytes)
{
    return [bytes](QIODevice &out) { return out.write(bytes) == bytes.size(); };
}

} // namespace

class AtomicFileGroupTest : public QObject
{
    Q_OBJECT

private slots:
    void commitReplacesEachInOrderAndKeepsModeAndRecord()
    {
        QTemporaryDir dir;
        QStringList paths;
        for (int i = 0; i < 3; ++i) {
            paths << dir.filePath(QStringLiteral("f%1").arg(i));
            QVERIFY(FixtureFiles::write(paths.last(), "old"));
        }
        QVERIFY(::chmod(QFile::encodeName(paths[0]).constData(), 0640) == 0);
        // Not every file system takes extended attributes, so the later check runs only if this
        // succeeded. The four characters are stored without a terminator, hence the expected
        // length of 4.
        const bool withRecord = ::setxattr(QFile::encodeName(paths[0]).constData(),
                                           AtomicFile::createdAttribute, "1000", 4, 0)
            == 0;

        AtomicFileGroup group(ownStep);
        QVERIFY(group.stage(paths[0], writing("new 0")).ok);
        // A writer that fails keeps only its own file out. The group stays usable, and three calls
        // to stage leave a size of 2.
        QVERIFY(!group.stage(paths[1], [](QIODevice &) { return false; }).ok);
        QVERIFY(group.stage(paths[2], writing("new 2")).ok);
        QCOMPARE(group.size(), 2);
        // Nothing is replaced before the commit.
        QCOMPARE(FixtureFiles::read(paths[0]), QByteArray("old"));

        const QList<AtomicFile::Result> results = group.commit();
        QCOMPARE(results.size(), 2);
        QVERIFY(results[0].ok && results[1].ok);
        QCOMPARE(FixtureFiles::read(paths[0]), QByteArray("new 0"));
        QCOMPARE(FixtureFiles::read(paths[1]), QByteArray("old"));
        QCOMPARE(FixtureFiles::read(paths[2]), QByteArray("new 2"));
        // Qt keeps owner, user, group and others in one hex digit each, and 0x7777 covers them
        // all. Mode 0640 gives read and write twice, as the current user is the owner, and read
        // for the group.
        QCOMPARE(QFileInfo(paths[0]).permissions() & 0x7777,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                     | QFileDevice::WriteUser | QFileDevice::ReadGroup);
        if (withRecord) {
            char value[16] = {};
            QCOMPARE(::getxattr(QFile::encodeName(paths[0]).constData(),
                                AtomicFile::createdAttribute, value, sizeof value),
                     ssize_t(4));
        }
        QCOMPARE(group.size(), 0);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
    }

    void anAbandonedGroupChangesNothingAndLeavesNoTemporaryFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("photo.jpg"));
        QVERIFY(FixtureFiles::write(path, "old"));
        {
            // Leaving the block destroys the group with its file staged but never committed.
            AtomicFileGroup group(ownStep);
            QVERIFY(group.stage(path, writing("new")).ok);
        }
        QCOMPARE(FixtureFiles::read(path), QByteArray("old"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("photo.jpg")});
    }

    void refusesWhatAReplaceRefuses()
    {
        QTemporaryDir dir;
        const QString locked = dir.filePath(QStringLiteral("locked"));
        QVERIFY(FixtureFiles::write(locked, "old"));
        // A rename needs write access to the directory only, so the system would let a read-only
        // file be replaced. The refusal has to come from stage.
        QVERIFY(::chmod(QFile::encodeName(locked).constData(), 0444) == 0);
        AtomicFileGroup group(ownStep);
        QVERIFY(!group.stage(locked, writing("new")).ok);
        QVERIFY(!group.stage(dir.filePath(QStringLiteral("missing")), writing("new")).ok);
        QVERIFY(!group.stage(dir.path(), writing("new")).ok);
        QCOMPARE(group.size(), 0);
        QVERIFY(group.commit().isEmpty());
        QCOMPARE(FixtureFiles::read(locked), QByteArray("old"));
    }

    // The group must turn full exactly at maxFiles, not one file sooner or later, and a commit
    // must make room again.
    void fillsAtItsBound()
    {
        QTemporaryDir dir;
        AtomicFileGroup group(ownStep);
        for (qsizetype i = 0; i < AtomicFileGroup::maxFiles; ++i) {
            QVERIFY(!group.isFull());
            const QString path = dir.filePath(QStringLiteral("f%1").arg(i));
            QVERIFY(FixtureFiles::write(path, "old"));
            QVERIFY(group.stage(path, writing("new")).ok);
        }
        QVERIFY(group.isFull());
        for (const AtomicFile::Result &result : group.commit())
            QVERIFY(result.ok);
        QVERIFY(!group.isFull());
    }
};

} // namespace tarvik_tests::atomic_file_group_test

TARVIK_TEST_GUILESS_MAIN(tarvik_tests::atomic_file_group_test::AtomicFileGroupTest)
#include "atomic_file_group_test.moc"
