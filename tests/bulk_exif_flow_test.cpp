// "Use EXIF (N files)" on a real folder: each selected image gets its own capture
// date, and one notification counts what was applied, skipped and failed.

#include "date_flow_fixture.h"
#include "screens/bulk_exif_flow.h"
#include "services/metadata/exif_service.h"
#include "services/platform/preferences_service.h"
#include "support/test_main.h"

#include <QStandardPaths>

#include <memory>

namespace tarvik_tests::bulk_exif_flow_test {

using namespace tarvik;

// Every row and test gets a new folder and flow from init(), puts files into the folder and calls
// selectAndRun(). Results are then read from the fixture: its notifications, the names in the
// folder, the count of listings and the selection.
class BulkExifFlowTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<DateFlowFixture> m_folder;
    // Made from the state and prompts of m_folder, so it must not outlive it. Being declared
    // second, it is also destroyed first if cleanup() doesn't run.
    std::unique_ptr<BulkExifFlow> m_flow;

    // Takes names relative to the folder and returns once the flow has finished. The listing comes
    // first and picks up the files that the test has just made; summary() counts it as the first
    // of one or two. The names aren't checked here, so a misspelt one would be selected as a path
    // without a file.
    void selectAndRun(const QStringList &names)
    {
        m_folder->list();
        QStringList selected;
        for (const QString &name : names)
            selected.append(m_folder->path(name));
        m_folder->state.setSelectedPaths(selected);
        QCoro::waitFor(m_flow->run());
    }

private Q_SLOTS:
    // Runs once before the first init(), so the standard paths are already the test ones when the
    // preferences are first used.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        // prependDateOff() switches this off and doesn't restore it. Setting it before each test
        // keeps the tests independent of their order.
        preferencesService().setPrependDate(true);
        m_folder = std::make_unique<DateFlowFixture>();
        m_flow = std::make_unique<BulkExifFlow>(m_folder->state, m_folder->prompts);
    }

    void cleanup()
    {
        // The flow goes first because it was built on the folder's state and prompts.
        m_flow.reset();
        m_folder.reset();
    }

    void summary_data()
    {
        QTest::addColumn<QStringList>("jpegs");  // "name" or "name=EXIF date"
        QTest::addColumn<QStringList>("others"); // folders end in "/", other files as text
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("message");
        // Compared as an ordered list, so the names stand in the order the fixture returns them
        // and not in that of the selection: b.jpg from 2020 comes before a.jpg from 2021.
        QTest::addColumn<QStringList>("afterwards");

        QTest::newRow("two dated, one without a date")
            << QStringList{"a.jpg=2021:08:15 09:30:05", "b.jpg=2020:01:02 03:04:05", "c.jpg"}
            << QStringList{} << QStringList{"a.jpg", "b.jpg", "c.jpg"}
            << "Applied EXIF dates to 2 files, 1 skipped (no EXIF date)"
            << QStringList{"2020-01-02 - b.jpg", "2021-08-15 - a.jpg", "c.jpg"};
        QTest::newRow("one image and a folder")
            << QStringList{"a.jpg=2021:08:15 09:30:05"} << QStringList{"Trip/"}
            << QStringList{"a.jpg", "Trip"} << "Applied EXIF dates to 1 file"
            << QStringList{"2021-08-15 - a.jpg", "Trip"};
        // The third picture isn't selected. It only occupies the name that b.jpg would get, so
        // b.jpg counts as an error and keeps its name while a.jpg is still renamed.
        QTest::newRow("a dated name already taken")
            << QStringList{"a.jpg=2021:08:15 09:30:05", "b.jpg=2021:08:15 10:00:00",
                           "2021-08-15 - b.jpg"}
            << QStringList{} << QStringList{"a.jpg", "b.jpg"}
            << "Applied EXIF dates to 1 file, 1 error"
            << QStringList{"2021-08-15 - a.jpg", "2021-08-15 - b.jpg", "b.jpg"};
        QTest::newRow("only PDFs and folders: nothing, not even a message")
            << QStringList{} << QStringList{"doc.pdf", "Trip/"} << QStringList{"doc.pdf", "Trip"}
            << "" << QStringList{"Trip", "doc.pdf"};
    }

    void summary()
    {
        QFETCH(QStringList, jpegs);
        QFETCH(QStringList, others);
        QFETCH(QStringList, selected);
        QFETCH(QString, message);
        QFETCH(QStringList, afterwards);

        for (const QString &spec : jpegs) {
            // The date contains colons and a blank but no "=", so the split gives at most two
            // parts. Without a date, value(1) is an empty string and the picture stays undated.
            const QStringList parts = spec.split(QLatin1Char('='));
            QVERIFY(!m_folder->jpeg(parts[0], parts.value(1)).isEmpty());
        }
        for (const QString &name : others) {
            if (name.endsWith(QLatin1Char('/')))
                QVERIFY(QDir(m_folder->dir.path()).mkdir(name.chopped(1)));
            else
                m_folder->text(name);
        }
        selectAndRun(selected);

        // An empty message in the row stands for no notification at all, not for one with an empty
        // text.
        QCOMPARE(m_folder->notifications(),
                 message.isEmpty() ? QStringList{} : QStringList{message});
        QCOMPARE(m_folder->names(), afterwards);
        // A run that handled images lists the folder once more to show the new names. A run
        // without images does not, so only the listing from selectAndRun() is counted.
        QCOMPARE(m_folder->listings, message.isEmpty() ? 1 : 2);
        // The re-listing sets no new selection; without one the selection stays.
        QCOMPARE(m_folder->selection().size(), message.isEmpty() ? selected.size() : 0);
    }

    void imageGetsItsCaptureDate()
    {
        m_folder->jpeg(QStringLiteral("IMG_1.jpg"), QStringLiteral("2021:08:15 09:30:05"));
        m_folder->jpeg(QStringLiteral("IMG_2.jpg"));
        selectAndRun({"IMG_1.jpg", "IMG_2.jpg"});

        const QDateTime taken(QDate(2021, 8, 15), QTime(9, 30, 5));
        // Looked up under the new name, so it is found only if the list was refreshed after the
        // renaming.
        const FileItem *item = m_folder->item(QStringLiteral("2021-08-15 - IMG_1.jpg"));
        QVERIFY(item);
        QCOMPARE(item->modified(), taken);
        // Read from the file itself, while the line above looks at the listed item: list and
        // picture must agree on the date.
        QCOMPARE(ExifService::readDateTimeOriginalNow(item->path()), taken);
    }

    void prependDateOff()
    {
        // Set after init() has switched it on and before the run, which is when it has to be in
        // force.
        preferencesService().setPrependDate(false);
        m_folder->jpeg(QStringLiteral("IMG_1.jpg"), QStringLiteral("2021:08:15 09:30:05"));
        m_folder->jpeg(QStringLiteral("IMG_2.jpg"), QStringLiteral("2022:01:01 00:00:01"));
        selectAndRun({"IMG_1.jpg", "IMG_2.jpg"});

        QCOMPARE(m_folder->names(), (QStringList{"IMG_1.jpg", "IMG_2.jpg"}));
        // The names stay, yet the dates are still applied. The two pictures carry different dates,
        // so taking the first one's date for both would show here.
        QCOMPARE(m_folder->item(QStringLiteral("IMG_2.jpg"))->modified(),
                 QDateTime(QDate(2022, 1, 1), QTime(0, 0, 1)));
        QCOMPARE(m_folder->notifications(), QStringList{"Applied EXIF dates to 2 files"});
    }
};

} // namespace tarvik_tests::bulk_exif_flow_test

TARVIK_TEST_MAIN(tarvik_tests::bulk_exif_flow_test::BulkExifFlowTest)
#include "bulk_exif_flow_test.moc"
