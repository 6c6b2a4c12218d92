// Photos where they really are: on a camera's card or a USB disk formatted exFAT,
// without renames that refuse to replace, hard links, extended attributes or
// fine file times, and ignoring letter case. The built tarvik-cli and the host's
// file services work on a real exFAT file system mounted through FUSE.

#include "host/file_services.h"
#include "screens/change_slot.h"
#include "screens/home_state.h"
#include "services/platform/preferences_service.h"
#include "services/writes/journal_step_recorder.h"
#include "services/writes/journal_step_scope.h"
#include "support/cli_run.h"
#include "support/exfat_image.h"
#include "support/fixture_files.h"
#include "support/host_fixture.h"
#include "support/test_main.h"

#include <QCoroTask>
#include <QDir>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace tarvik_tests::removable_disk_test {

using namespace tarvik;

class RemovableDiskTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_data;
    QTemporaryDir m_config;
    std::unique_ptr<HostFixture> m_host;
    std::unique_ptr<ExfatImage> m_card;
    QString m_folder; // the camera's folder on the card

    QString path(const QString &name) const { return QDir(m_folder).filePath(name); }

    CliRun cli(const QStringList &arguments)
    {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_data.path());
        return CliRun::start(QStringLiteral(TARVIK_CLI), m_folder, m_config.path(), arguments,
                             environment);
    }

    QString photo(const QString &name)
    {
        const QString file = FixtureFiles::makeJpeg(m_folder, name);
        FixtureFiles::exiftool(file, {QStringLiteral("-DateTimeOriginal=2005:06:07 08:09:10"),
                                      QStringLiteral("-overwrite_original")});
        // Between two seconds: the card keeps less, and no one may take that as a change.
        FixtureFiles::setModified(file, 1300000000, 677753102);
        return file;
    }

    QStringList names() const
    {
        return QDir(m_folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                        QDir::Name);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        m_host = std::make_unique<HostFixture>();
    }

    void init()
    {
        m_card = std::make_unique<ExfatImage>();
        if (!m_card->isMounted())
            QSKIP(qPrintable(m_card->skipReason()));
        m_folder = QDir(m_card->mountPoint()).filePath(QStringLiteral("DCIM"));
        QVERIFY(QDir().mkpath(m_folder));
        QDir(m_data.filePath(QStringLiteral("tarvik"))).removeRecursively();
        JournalStepRecorder::instance().open(m_data.filePath(QStringLiteral("tarvik/undo")));
    }

    void cleanup()
    {
        JournalStepRecorder::instance().open(QString());
        m_card.reset();
    }

    // Date with the name prefix, place, shift, rotate, a change of case and the
    // Trash, each a step, all undone: every name and byte is back, and no step
    // took the card's coarse times for another program's change.
    void everyChangeOnTheCardIsUndone()
    {
        photo(QStringLiteral("a.jpg"));
        photo(QStringLiteral("b.jpg"));
        photo(QStringLiteral("img_0042.jpg"));
        const QStringList originalNames = names();
        const auto original = FixtureFiles::snapshot(m_folder);

        const QString a = QStringLiteral("2011-03-13 - a.jpg");
        const QString b = QStringLiteral("2011-03-13 - b.jpg");
        const QList<QStringList> commands{
            {QStringLiteral("date"), QStringLiteral("2011-03-13"), QStringLiteral("a.jpg"),
             QStringLiteral("b.jpg")},
            {QStringLiteral("place"), QStringLiteral("48.8584, 2.2945"), a, b},
            {QStringLiteral("shift"), QStringLiteral("+1:00:00"), a, b},
            {QStringLiteral("rotate"), QStringLiteral("right"), b},
        };
        // The card keeps no created date that can be set: said once for the batch.
        const QByteArray noCreated = "tarvik-cli: Created dates could not be set in "
                                     + QFile::encodeName(m_folder)
                                     + ": its disk keeps no created date that can be changed; "
                                       "the other dates were set\n";
        for (const QStringList &command : commands) {
            const CliRun run = cli(command);
            const bool setsCreated = command.first() == QStringLiteral("date")
                                     || command.first() == QStringLiteral("shift");
            const QByteArray expectedErr = setsCreated ? noCreated : QByteArray();
            QVERIFY2(run.exitCode == 0 && run.err == expectedErr,
                     qPrintable(command.join(QLatin1Char(' ')) + QStringLiteral(": ")
                                + QString::fromUtf8(run.out + run.err)));
        }
        QCOMPARE(names(), (QStringList{a, b, QStringLiteral("img_0042.jpg")}));
        // The dates set took on the card (not the time of the writes), and the
        // rotation kept them.
        QVERIFY(FixtureFiles::modifiedNs(path(a)) < qint64(1400000000) * 1000000000);
        QCOMPARE(FixtureFiles::modifiedNs(path(b)), FixtureFiles::modifiedNs(path(a)));
        QVERIFY(FixtureFiles::exiftoolOutput({QStringLiteral("-GPSLatitude"), path(a)})
                    .contains("48 deg"));

        FileServices host;
        {
            const JournalStepScope step(QStringLiteral("Rename"));
            const ChannelReply renamed = host.renameFile(step.handle(), path(QStringLiteral("img_0042.jpg")),
                                                         path(QStringLiteral("IMG_0042.jpg")));
            QVERIFY2(renamed.isSuccess(), qPrintable(renamed.errorText()));
        }
        QCOMPARE(names(), (QStringList{a, b, QStringLiteral("IMG_0042.jpg")}));

        const QByteArray trashedBytes = FixtureFiles::read(path(a));
        {
            const JournalStepScope step(QStringLiteral("Trash"));
            const ChannelReply trashed = host.moveToTrash(step.handle(), path(a));
            QVERIFY2(trashed.isSuccess(), qPrintable(trashed.errorText()));
        }
        // The card's own Trash, as file managers look for it; nothing went home.
        const QString trash = QDir(m_card->mountPoint())
                                  .filePath(QStringLiteral(".Trash-%1").arg(::getuid()));
        QCOMPARE(FixtureFiles::read(trash + QStringLiteral("/files/") + a), trashedBytes);
        const QByteArray note =
            FixtureFiles::read(trash + QStringLiteral("/info/") + a + QStringLiteral(".trashinfo"));
        QVERIFY2(note.startsWith("[Trash Info]\nPath=DCIM/2011-03-13%20-%20a.jpg\nDeletionDate="),
                 note.constData());
        QVERIFY(!QFileInfo::exists(QStandardPaths::writableLocation(
                                       QStandardPaths::GenericDataLocation)
                                   + QStringLiteral("/Trash/files/") + a));

        const CliRun undo = cli({QStringLiteral("undo"), QString::number(commands.size() + 2)});
        QVERIFY2(undo.exitCode == 0 && undo.err.isEmpty(),
                 qPrintable(QString::fromUtf8(undo.out + undo.err)));
        QCOMPARE(names(), originalNames);
        QCOMPARE(FixtureFiles::snapshot(m_folder), original);
        QCOMPARE(QDir(trash + QStringLiteral("/info")).entryList(QDir::Files), QStringList());
    }

    // Two new names of one batch that differ only in case are one name on the card:
    // the second is refused as such, and nothing is replaced.
    void namesDifferingOnlyInCaseConflictOnTheCard()
    {
        const QString a = photo(QStringLiteral("a.jpg"));
        const QString b = photo(QStringLiteral("b.jpg"));
        const QByteArray bBytes = FixtureFiles::read(b);
        const JournalStepScope step(QStringLiteral("Rename"));
        const QList<ChannelReply> replies = FileServices().renameFiles(
            step.handle(), {{a, path(QStringLiteral("Beach.jpg"))},
                            {b, path(QStringLiteral("beach.jpg"))}});
        QVERIFY2(replies[0].isSuccess(), qPrintable(replies[0].errorText()));
        QCOMPARE(replies[1].code(), QStringLiteral("RENAME_ERROR"));
        QCOMPARE(replies[1].message(),
                 QStringLiteral("\u201Cbeach.jpg\u201D and \u201CBeach.jpg\u201D differ only in "
                                "letter case, which this disk does not tell apart"));
        QCOMPARE(names(), (QStringList{QStringLiteral("Beach.jpg"), QStringLiteral("b.jpg")}));
        QCOMPARE(FixtureFiles::read(b), bBytes);
    }

    // A locked card (mounted read-only): it lists, and every change is refused
    // before it starts, in one message rather than one per file, by the command
    // line and the window alike.
    void aReadOnlyCardListsAndRefusesChangesOnce()
    {
        photo(QStringLiteral("a.jpg"));
        photo(QStringLiteral("b.jpg"));
        const auto original = FixtureFiles::snapshot(m_folder);
        QVERIFY2(m_card->remount(true), qPrintable(m_card->skipReason()));

        CliRun run = cli({QStringLiteral("list"), m_folder});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains("a.jpg") && run.out.contains("b.jpg"), run.out.constData());
        const QByteArray refusal = "tarvik-cli: " + QFile::encodeName(m_folder)
                                   + " is on a read-only disk (locked, or mounted read-only): "
                                     "nothing there was changed\n";
        const QList<QStringList> changes{
            {QStringLiteral("date"), QStringLiteral("2011-03-13"), QStringLiteral("a.jpg"),
             QStringLiteral("b.jpg")},
            {QStringLiteral("place"), QStringLiteral("1, 2"), QStringLiteral("a.jpg"),
             QStringLiteral("b.jpg")},
            {QStringLiteral("rotate"), QStringLiteral("right"), QStringLiteral("a.jpg"),
             QStringLiteral("b.jpg")},
        };
        for (const QStringList &command : changes) {
            run = cli(command);
            QCOMPARE(run.exitCode, 1);
            QCOMPARE(run.err, refusal);
        }
        QCOMPARE(FixtureFiles::snapshot(m_folder), original);

        HomeState state;
        QCoro::waitFor(state.navigateTo(m_folder));
        QCOMPARE(state.files().size(), 2);
        QVERIFY(!state.changeSlot().claim(QStringLiteral("Apply Date")));
        QCOMPARE(state.changeSlot().busyText(),
                 QStringLiteral("This folder is on a read-only disk (locked, or mounted "
                                "read-only): its files can be viewed but not changed"));
        QVERIFY(state.changeSlot().claim(QStringLiteral("Undo"), true));
    }
};

} // namespace tarvik_tests::removable_disk_test

TARVIK_TEST_MAIN(tarvik_tests::removable_disk_test::RemovableDiskTest)
#include "removable_disk_test.moc"
