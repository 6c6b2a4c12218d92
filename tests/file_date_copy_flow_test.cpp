// A file dropped onto another on a real folder: the "Copy File Dates" confirmation
// with its offset line, the dates and name the target gets, and the settings that
// turn the copy, its question and the renaming off.

#include "date_flow_fixture.h"
#include "screens/file_date_copy_flow.h"
#include "services/metadata/exif_service.h"
#include "services/platform/preferences_service.h"
#include "support/test_main.h"
#include "views/file_date_copy_confirm_dialog.h"

#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>

#include <memory>

namespace tarvik_tests::file_date_copy_flow_test {

using namespace tarvik;

// Each test starts from the state that init() builds: a folder of its own, a flow working on it,
// and an asker that records the question and returns m_answer. The tests then fill the folder with
// makeFolder(), drop one file on the other, and read the outcome back from the fixture and from
// the disk.
class FileDateCopyFlowTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<DateFlowFixture> m_folder;
    // Built on the state and prompts of m_folder, so it is declared after it: members are
    // destroyed in reverse order, and the flow goes first.
    std::unique_ptr<FileDateCopyFlow> m_flow;
    QStringList m_asked; // the times text of each confirmation
    // Read when the question is asked, not when the asker is installed, so a test may still change
    // it after init().
    bool m_answer = true;

    // The two dates fall on different days, so a mix-up of created and modified shows in the times
    // and in the name prefix.
    const QDateTime m_created{QDate(2019, 7, 4), QTime(9, 15, 30)};
    const QDateTime m_modified{QDate(2019, 7, 5), QTime(10, 0, 0)};

    // source.jpg with the dates of the examples, and a target beside it.
    void makeFolder(const QString &target)
    {
        const QString source = m_folder->jpeg(QStringLiteral("source.jpg"));
        QVERIFY(DateFlowFixture::setDates(source, m_created, m_modified));
        QVERIFY(!m_folder->jpeg(target).isEmpty());
        // Listed only once both files are written, since the flow refuses paths that are not in
        // the listing. This is the one listing that tests of a drop without effect expect to find.
        m_folder->list();
    }

    void drop(const QString &target)
    {
        // Runs the event loop until the flow has finished, so the checks after a drop see its
        // final state.
        QCoro::waitFor(m_flow->run(m_folder->path("source.jpg"), m_folder->path(target)));
    }

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        // The preferences are shared by all tests and outlive each of them. Without this reset,
        // the last row of settings() would leave the drag copy turned off for the tests after it.
        PreferencesService &prefs = preferencesService();
        prefs.setPrependDate(true);
        prefs.setFileDateDragEnabled(true);
        prefs.setFileDateDragConfirm(true);
        prefs.setFileDateDragOffsetSeconds(0);
        m_folder = std::make_unique<DateFlowFixture>();
        m_flow = std::make_unique<FileDateCopyFlow>(m_folder->state, m_folder->prompts);
        m_asked.clear();
        m_answer = true;
        // Builds the real dialog without showing it, so the recorded text is what the dialog would
        // display while no window waits for a click.
        m_folder->prompts.setFileDateCopyAsker([this](FileDateCopyPlan plan) -> QCoro::Task<bool> {
            FileDateCopyConfirmDialog dialog(
                plan, FileDateCopyService::formatOffset(plan.offsetSeconds()));
            // Recorded before the answer is given, so a cancelled question counts as asked too.
            m_asked.append(dialog.timesText());
            co_return m_answer;
        });
    }

    void cleanup()
    {
        m_flow.reset();
        m_folder.reset();
    }

    void copies_data()
    {
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<QString>("timesText");
        QTest::newRow("no offset") << qint64(0)
                                   << "Created: 2019-07-04  09:15:30\nModified: 2019-07-05  10:00:00";
        QTest::newRow("one hour later")
            << qint64(3600)
            << "Created: 2019-07-04  10:15:30\nModified: 2019-07-05  11:00:00\n(offset: +1 hour)";
        // A whole day back also changes the prefix of the target, which becomes "2019-07-03 -
        // Beach.jpg".
        QTest::newRow("one day earlier")
            << qint64(-86400)
            << "Created: 2019-07-03  09:15:30\nModified: 2019-07-04  10:00:00\n(offset: -1 day)";
    }

    void copies()
    {
        QFETCH(qint64, offset);
        QFETCH(QString, timesText);
        preferencesService().setFileDateDragOffsetSeconds(offset);
        makeFolder(QStringLiteral("Beach.jpg"));
        drop(QStringLiteral("Beach.jpg"));

        QCOMPARE(m_asked, QStringList{timesText});
        const QDateTime created = m_created.addSecs(offset);
        // The prefix comes from the shifted creation date, not from the source's own date or the
        // modified one.
        const QString renamed = created.toString(QStringLiteral("yyyy-MM-dd")) + " - Beach.jpg";
        QCOMPARE(m_folder->names(), (QStringList{renamed, "source.jpg"}));
        const FileItem *target = m_folder->item(renamed);
        QVERIFY(target);
        QCOMPARE(target->modified(), m_modified.addSecs(offset));
        QCOMPARE(ExifService::readDateTimeOriginalNow(target->path()), created);
        // Reads the raw tag through the test helper as well, so an error that the service made
        // alike in writing and reading would still show.
        QCOMPARE(ExifTestFiles::tags(target->path())
                     .value(QStringLiteral("ExifIFD:DateTimeOriginal")).toString(),
                 created.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")));
        // Only the renamed target is selected afterwards.
        QCOMPARE(m_folder->selection(), QStringList{target->path()});
        QVERIFY(m_folder->notifications().isEmpty());
    }

    // A count of 0 questions fits both a copy made without asking and a drop that was ignored; the
    // "afterwards" column tells the two apart.
    void settings_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("prepend");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("asked");
        QTest::addColumn<QString>("afterwards"); // the target's name; empty: nothing happened

        QTest::newRow("without confirmation")
            << true << false << true << true << "Beach.jpg" << 0 << "2019-07-04 - Beach.jpg";
        QTest::newRow("prepend date off keeps the name, prefix and all")
            << true << true << false << true << "2001 - Old.jpg" << 1 << "2001 - Old.jpg";
        // A year alone counts as a prefix, so the result is not "2019-07-04 - 2001 - Old.jpg".
        QTest::newRow("an existing prefix is replaced")
            << true << true << true << true << "2001 - Old.jpg" << 1 << "2019-07-04 - Old.jpg";
        QTest::newRow("cancelled") << true << true << true << false << "Beach.jpg" << 1 << "";
        QTest::newRow("drag copy turned off") << false << true << true << true << "Beach.jpg" << 0
                                              << "";
    }

    void settings()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, confirm);
        QFETCH(bool, prepend);
        QFETCH(bool, answer);
        QFETCH(QString, target);
        QFETCH(int, asked);
        QFETCH(QString, afterwards);
        PreferencesService &prefs = preferencesService();
        prefs.setFileDateDragEnabled(enabled);
        prefs.setFileDateDragConfirm(confirm);
        prefs.setPrependDate(prepend);
        m_answer = answer;
        makeFolder(target);
        const QDateTime before = m_folder->item(target)->modified();
        drop(target);

        QCOMPARE(m_asked.size(), asked);
        if (afterwards.isEmpty()) {
            QCOMPARE(m_folder->names(), (QStringList{target, "source.jpg"}));
            QCOMPARE(m_folder->item(target)->modified(), before);
            // Still only the listing from makeFolder(): a cancelled or disabled drop does not list
            // the folder again.
            QCOMPARE(m_folder->listings, 1);
            return;
        }
        QCOMPARE(m_folder->names(), (QStringList{afterwards, "source.jpg"}));
        QCOMPARE(m_folder->item(afterwards)->modified(), m_modified);
        QCOMPARE(m_folder->selection(), QStringList{m_folder->path(afterwards)});
    }

    void takenNameKeepsTargetNameButCopiesDates()
    {
        makeFolder(QStringLiteral("Beach.jpg"));
        m_folder->jpeg(QStringLiteral("2019-07-04 - Beach.jpg"));
        // Lists again so that the file holding the wanted name is known to the folder before the
        // drop.
        m_folder->list();
        drop(QStringLiteral("Beach.jpg"));

        QCOMPARE(m_folder->item(QStringLiteral("Beach.jpg"))->modified(), m_modified);
        QCOMPARE(m_folder->selection(), QStringList{m_folder->path("Beach.jpg")});
        QVERIFY(m_folder->notifications().isEmpty());
    }

    void refusedDrops_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::newRow("a file onto itself") << "Beach.jpg" << "Beach.jpg";
        QTest::newRow("source not listed") << "gone.jpg" << "Beach.jpg";
        QTest::newRow("target not listed") << "source.jpg" << "gone.jpg";
    }

    // Calls the flow directly because drop() always uses source.jpg as its source. All rows must
    // end before the question and without a notification.
    void refusedDrops()
    {
        QFETCH(QString, source);
        QFETCH(QString, target);
        makeFolder(QStringLiteral("Beach.jpg"));
        QCoro::waitFor(m_flow->run(m_folder->path(source), m_folder->path(target)));
        QVERIFY(m_asked.isEmpty());
        QCOMPARE(m_folder->names(), (QStringList{"Beach.jpg", "source.jpg"}));
        QCOMPARE(m_folder->listings, 1);
        QVERIFY(m_folder->notifications().isEmpty());
    }

    void targetVanishedAfterConfirming()
    {
        makeFolder(QStringLiteral("Beach.jpg"));
        // Removing the file inside the question places the loss after the target was found in the
        // listing and before the copy starts. The flow therefore reports an error here, while a
        // target missing from the start is refused silently.
        m_folder->prompts.setFileDateCopyAsker([this](FileDateCopyPlan) -> QCoro::Task<bool> {
            QFile::remove(m_folder->path("Beach.jpg"));
            co_return true;
        });
        drop(QStringLiteral("Beach.jpg"));

        QCOMPARE(m_folder->notifications().size(), 1);
        QVERIFY2(m_folder->notifications().first().startsWith(
                     QLatin1String("Error copying dates: ")),
                 qPrintable(m_folder->notifications().first()));
        QCOMPARE(m_folder->durations(), QList<int>{10000});
        QCOMPARE(m_folder->names(), QStringList{"source.jpg"});
        QCOMPARE(m_folder->listings, 2); // listed again anyway
    }

    void realDialog()
    {
        preferencesService().setFileDateDragOffsetSeconds(3600);
        // An empty asker replaces the one from init(), so the prompts open the dialog themselves,
        // as a child of the window.
        m_folder->prompts.setFileDateCopyAsker({});
        makeFolder(QStringLiteral("Beach.jpg"));
        m_folder->window.show();
        QString shown;
        QString title;
        // Has to be started before drop(), which does not return until the dialog is answered; the
        // timer fires in the event loop that runs meanwhile.
        QTimer::singleShot(50, &m_folder->window, [&] {
            auto *dialog = m_folder->window.findChild<FileDateCopyConfirmDialog *>();
            QVERIFY(dialog);
            shown = dialog->timesText();
            title = dialog->windowTitle();
            dialog->applyButton()->click();
        });
        drop(QStringLiteral("Beach.jpg"));

        QCOMPARE(title, QStringLiteral("Copy File Dates"));
        QVERIFY(shown.endsWith(QLatin1String("\n(offset: +1 hour)")));
        // One hour later is 10:15:30 on the same day, so the prefix stays at 4 July.
        QCOMPARE(m_folder->names(), (QStringList{"2019-07-04 - Beach.jpg", "source.jpg"}));
    }
};

} // namespace tarvik_tests::file_date_copy_flow_test

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// here for the program to link.
TARVIK_TEST_MAIN(tarvik_tests::file_date_copy_flow_test::FileDateCopyFlowTest)
#include "file_date_copy_flow_test.moc"
