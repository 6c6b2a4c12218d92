/*
 * Drives a FileDetailPanel through a FileDetailLoader and checks what the user would see: rows,
 * preview, date buttons and the bulk button. LoadedPanel joins the two, so setFile goes to the
 * loader and its detailsChanged signal fills the panel. The helpers find widgets by accessible
 * description or button text, and count them only if visible within the panel. Since reads finish
 * later, tests either retry a comparison until it holds or call drainReads first, which matters
 * most when a row is expected to stay absent.
 */
#include "image_test_files.h"
#include "services/metadata/exif_service.h"
#include "services/images/file_detail_loader.h"
#include "support/host_fixture.h"
#include "support/test_main.h"
#include "views/file_detail_panel.h"
#include "views/file_preview_view.h"

#include <QAccessible>
#include <QCoroTask>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace tarvik_tests::file_detail_panel_test {

using namespace tarvik;

using namespace ImageTestFiles;

namespace {

// The panel as the home screen wires it: fed by a loader.
struct LoadedPanel
{
    // Declared before the panel and so destroyed after it: the loader outlives the panel it feeds.
    FileDetailLoader loader;
    FileDetailPanel panel;
    // Sent along with each setFile. While it stays the same, setting the same path again does not
    // read the file again.
    int revision = 0;

    LoadedPanel()
    {
        // Connected in the constructor, so no signal is lost: setFile can only be called
        // afterwards.
        QObject::connect(&loader, &FileDetailLoader::detailsChanged, &panel,
                         &FileDetailPanel::setDetails);
    }
    void setFile(const QString &path) { loader.setFile(FixtureFiles::itemAt(path), revision); }
    void setPreviewRevision(int next)
    {
        // The number is kept even when no file is shown, so the next setFile uses it. If there is
        // a file, the same item is sent again with the new number, which makes the loader read it
        // afresh.
        revision = next;
        if (loader.details())
            loader.setFile(loader.details()->item, revision);
    }
};

// One call of the date assignment handler, stored so a test can check the arguments after the
// click.
struct Assignment
{
    DateBucket bucket;
    QStringList paths;
    QDateTime timestamp;
};

} // namespace

// The shared files are made once and used by many tests, so a test that renames or rewrites a file
// makes its own, as revisionReloads does with moved.jpg.
class FileDetailPanelTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    HostFixture m_host;
    QString m_photo;   // EXIF date, GPS with altitude, title and caption
    QString m_plain;   // a PNG with nothing in it
    QString m_pdf;

    // An empty path means exiftool failed. The check in initTestCase, or the rename in the
    // HEIC-named test, then stops the run early.
    QString jpegWith(const QString &name, const QStringList &exiftoolArgs)
    {
        const QString path = FixtureFiles::makeJpeg(m_dir.path(), name);
        return FixtureFiles::exiftool(path, exiftoolArgs) ? path : QString();
    }

    // The value labels of the metadata area, by what they describe, in the order shown.
    static QStringList rowLabels(const FileDetailPanel &panel)
    {
        // Relies on findChildren returning the labels in the order the panel holds them;
        // photoShowsEveryRowInOrder compares the whole list. Labels without a description, such as
        // captions, are left out.
        QStringList labels;
        for (const QLabel *label : panel.findChildren<QLabel *>()) {
            if (!label->accessibleDescription().isEmpty() && label->isVisibleTo(&panel))
                labels.append(label->accessibleDescription());
        }
        return labels;
    }

    // The value shown in a row; a screen reader hears the same text.
    static QString row(const FileDetailPanel &panel, const QString &label)
    {
        for (const QLabel *value : panel.findChildren<QLabel *>()) {
            // isVisibleTo asks whether the label would show if the panel did, so a row hidden by
            // the panel counts as absent even though the widget still exists.
            if (value->accessibleDescription() == label && value->isVisibleTo(&panel)) {
                QAccessibleInterface *a11y =
                    QAccessible::queryAccessibleInterface(const_cast<QLabel *>(value));
                // Takes the accessible name rather than the label's text, so a row that looks
                // right but is announced wrongly fails too.
                return a11y ? a11y->text(QAccessible::Name) : QString();
            }
        }
        // A marker no real row shows, so a missing row can be told from one with an empty value.
        return QStringLiteral("<absent>");
    }

    // Gives nullptr for a button that is missing or hidden. Tests use that to check for absence,
    // and must know the button is there before they click the result.
    static QPushButton *button(const FileDetailPanel &panel, const QString &text)
    {
        for (QPushButton *candidate : panel.findChildren<QPushButton *>()) {
            if (candidate->text() == text && candidate->isVisibleTo(&panel))
                return candidate;
        }
        return nullptr;
    }

    // Lets reads of `path` that the panel started earlier finish: the same reads,
    // queued behind them on the same workers.
    static void drainReads(const QString &path)
    {
        // A separate service, but its reads queue up behind the panel's, so once these three are
        // back the earlier ones are as well.
        ExifService exif;
        QCoro::waitFor(exif.readDateTimeOriginal(path));
        QCoro::waitFor(exif.readGpsLocation(path));
        QCoro::waitFor(exif.readImageMetadata(path));
        // Handles results already posted to this thread, so the panel has taken them in before the
        // caller looks.
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        m_photo = jpegWith("photo.jpg",
                           {"-DateTimeOriginal=2010:05:01 10:00:00", "-GPSLatitude=33.856806",
                            "-GPSLatitudeRef=S", "-GPSLongitude=151.215306",
                            "-GPSLongitudeRef=E", "-GPSAltitude=12.5", "-GPSAltitudeRef=0",
                            "-IPTC:Headline=Harbour", "-IPTC:Caption-Abstract=At dusk"});
        QVERIFY(!m_photo.isEmpty());
        m_plain = FixtureFiles::makePng(m_dir.path(), "plain.png", {50, 40}, Qt::gray);
        m_pdf = makePdf(m_dir.path(), "paper.pdf");
        QVERIFY(!m_plain.isEmpty() && !m_pdf.isEmpty());
    }

    void withoutFileShowsHint()
    {
        FileDetailPanel panel;
        panel.show();
        // Takes the first label found, so with no file set the hint has to come before any other
        // label in the panel.
        auto *hint = panel.findChild<QLabel *>();
        QVERIFY(hint && hint->isVisible());
        QCOMPARE(hint->text(), QString("Select a file to view details"));
    }

    void photoShowsEveryRowInOrder()
    {
        LoadedPanel loaded;
        FileDetailPanel &panel = loaded.panel;
        panel.show();
        loaded.setFile(m_photo);
        // Caption, date and altitude come from three separate reads that may finish in any order,
        // so each is waited for. Location and Title arrive together with Altitude and Caption and
        // can be compared directly.
        QTRY_COMPARE(row(panel, "Caption"), QString("At dusk"));
        QTRY_COMPARE(row(panel, "EXIF Date"), QString("2010-05-01  10:00:00"));
        QTRY_COMPARE(row(panel, "Altitude"), QString("12.5m"));
        // Read directly from the file, so the expected text comes from the stored position rather
        // than from a typed degree string. The next check pins the hemisphere letters.
        const auto gps = ExifService::readGpsLocationNow(m_photo);
        QVERIFY(gps);
        QCOMPARE(row(panel, "Location"), gps->dmsLabel());
        QVERIFY(row(panel, "Location").contains("S, ") && row(panel, "Location").endsWith("E"));
        QCOMPARE(row(panel, "Title"), QString("Harbour"));
        QCOMPARE(row(panel, "Type"), QString("JPEG Image"));
        QCOMPARE(row(panel, "Path"), FixtureFiles::itemAt(m_photo).path());
        // The full list also proves what is missing: photo.jpg has no date in its name, so there
        // is no Filename Date row.
        QCOMPARE(rowLabels(panel),
                 QStringList({"File name", "Type", "Size", "Created", "Modified", "EXIF Date",
                              "Location", "Altitude", "Title", "Caption", "Path"}));
        QTRY_VERIFY(panel.findChild<FilePreviewView *>()->showsImage());
    }

    void rowsDependOnType_data()
    {
        QTest::addColumn<QString>("file");
        // An image without a position says "No location"; a file type that has no such row at all
        // gives the absent marker.
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("picture");
        // Compared only for rows without a picture, so the first two leave it empty.
        QTest::addColumn<QString>("previewText");
        QTest::newRow("png without gps") << m_plain << "No location" << true << "";
        QTest::newRow("pdf") << m_pdf << "<absent>" << true << "";
        // Still an image by its name, so it keeps the Location row, while the preview falls back
        // to the type text.
        QTest::newRow("corrupt jpeg") << makeCorruptJpeg(m_dir.path(), "broken.jpg")
                                      << "No location" << false << "JPEG Image";
        QTest::newRow("text") << FixtureFiles::makePng(m_dir.path(), "notes.txt", {4, 4}, Qt::red)
                              << "<absent>" << false << "TXT File";
        // The temporary directory has a random name, so the expected text is taken from the path.
        QTest::newRow("folder") << m_dir.path() << "<absent>" << false << QFileInfo(m_dir.path()).fileName();
    }

    void rowsDependOnType()
    {
        QFETCH(QString, file);
        QFETCH(QString, location);
        QFETCH(bool, picture);
        QFETCH(QString, previewText);
        LoadedPanel loaded;
        FileDetailPanel &panel = loaded.panel;
        panel.show();
        loaded.setFile(file);
        // Without this the checks for absent rows could pass simply because the reads had not come
        // back yet.
        drainReads(file);
        auto *preview = panel.findChild<FilePreviewView *>();
        if (picture) {
            QTRY_VERIFY_WITH_TIMEOUT(preview->showsImage(), 15000);
        } else {
            QTRY_COMPARE(preview->text(), previewText);
        }
        QTRY_COMPARE(row(panel, "Location"), location);
        QCOMPARE(row(panel, "Altitude"), QString("<absent>"));
        QCOMPARE(row(panel, "EXIF Date"), QString("<absent>"));
    }

    // A real HEIC shows its picture, decoded through libheif.
    void heicShowsItsPicture()
    {
        if (!FixtureFiles::haveHeifEnc())
            QSKIP("heif-enc is not installed");
        const QString file = m_dir.filePath("real.heic");
        QImage image(320, 240, QImage::Format_RGB32);
        image.fill(Qt::darkMagenta);
        QVERIFY(FixtureFiles::writeHeic(file, image));
        LoadedPanel loaded;
        FileDetailPanel &panel = loaded.panel;
        panel.show();
        loaded.setFile(file);
        auto *preview = panel.findChild<FilePreviewView *>();
        QTRY_VERIFY_WITH_TIMEOUT(preview->showsImage(), 15000);
    }

    // Its EXIF rows are read like any image's; the picture is decoded by its content.
    void heicNamedJpegShowsItsPictureAndExif()
    {
        // A JPEG under a HEIC name: exiftool will not write into a file named so.
        const QString jpeg = jpegWith("phone.jpg", {"-DateTimeOriginal=2015:06:07 08:09:10"});
        const QString file = m_dir.filePath("phone.heic");
        // Fails if jpegWith returned an empty path or the target already exists, so the test
        // cannot go on with the wrong file.
        QVERIFY(QFile::rename(jpeg, file));
        LoadedPanel loaded;
        FileDetailPanel &panel = loaded.panel;
        panel.show();
        loaded.setFile(file);
        QTRY_COMPARE(row(panel, "EXIF Date"), QString("2015-06-07  08:09:10"));
        auto *preview = panel.findChild<FilePreviewView *>();
        QTRY_VERIFY_WITH_TIMEOUT(preview->showsImage(), 15000);
    }

    void filenameDateAndItsButton()
    {
        // A name with only year and month stands for the middle of that month, hence the 15th
        // below.
        const QString file = FixtureFiles::makePng(m_dir.path(), "2019-07 - Trip.png", {8, 8}, Qt::red);
        LoadedPanel loaded;
        FileDetailPanel &panel = loaded.panel;
        panel.show();
        QList<Assignment> assigned;
        loaded.setFile(file);
        // Compared without waiting: this date comes from the name, so no read has to finish first.
        QCOMPARE(row(panel, "Filename Date"), QString("2019-07-15"));
        // The file was made today, not in 2019.
        auto *warning = panel.findChild<QLabel *>(QString(), Qt::FindChildrenRecursively);
        bool warned = false;
        // The warning has no fixed place to look it up by, so every label's tooltip is searched
        // for its text.
        for (const QLabel *label : panel.findChildren<QLabel *>())
            warned |= label->toolTip() == QLatin1String("Does not match created date");
        QVERIFY(warning && warned);

        // The button depends on the handler: without one there is nothing a click could do, so it
        // stays hidden.
        QVERIFY(!button(panel, "Use Filename"));
        panel.setOnDateAssignment([&](const DateBucket &bucket, const QStringList &paths,
                                      const QDateTime &timestamp) {
            assigned.append({bucket, paths, timestamp});
        });
        button(panel, "Use Filename")->click();
        QCOMPARE(assigned.size(), 1);
        QCOMPARE(assigned[0].bucket, DateBucket(2019, 7, 15));
        QCOMPARE(assigned[0].paths, QStringList{FixtureFiles::itemAt(file).path()});
        // A date from a name has no time of day, so the handler gets midnight.
        QCOMPARE(assigned[0].timestamp, QDateTime(QDate(2019, 7, 15), QTime(0, 0)));
    }

    void dateButtons()
    {
        LoadedPanel loaded;
        FileDetailPanel &panel = loaded.panel;
        panel.show();
        loaded.setFile(m_photo);
        // Waits for the EXIF date first; otherwise "Use EXIF" could be missing just because the
        // date was not known yet.
        QTRY_COMPARE(row(panel, "EXIF Date"), QString("2010-05-01  10:00:00"));
        // No date assignment yet: nothing to press.
        QVERIFY(!button(panel, "Use EXIF") && !button(panel, "Use Created"));
        QVERIFY(row(panel, "Apply date from:") == QString("<absent>"));

        QList<Assignment> assigned;
        // Set while the file is already on show: the buttons must appear at once, without another
        // setFile.
        panel.setOnDateAssignment([&](const DateBucket &bucket, const QStringList &paths,
                                      const QDateTime &timestamp) {
            assigned.append({bucket, paths, timestamp});
        });
        QVERIFY(button(panel, "Use Created") && button(panel, "Use Modified"));
        QVERIFY(!button(panel, "Use Filename"));
        // The bucket keeps only the day, 2010-05-01, while the timestamp keeps the time as well,
        // 10:00.
        button(panel, "Use EXIF")->click();
        QCOMPARE(assigned.size(), 1);
        QCOMPARE(assigned[0].bucket, DateBucket(2010, 5, 1));
        QCOMPARE(assigned[0].timestamp, QDateTime(QDate(2010, 5, 1), QTime(10, 0)));
        button(panel, "Use Modified")->click();
        QCOMPARE(assigned.size(), 2);
        QCOMPARE(assigned[1].timestamp, FixtureFiles::itemAt(m_photo).modified());
    }

    void bulkButton_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("handler");
        QTest::addColumn<bool>("shown");
        // The button needs both more than one selected file and a handler; the other two rows take
        // away one of these each.
        QTest::newRow("five selected") << 5 << true << true;
        QTest::newRow("one selected") << 1 << true << false;
        QTest::newRow("no bulk operation") << 5 << false << false;
    }

    void bulkButton()
    {
        QFETCH(int, selected);
        QFETCH(bool, handler);
        QFETCH(bool, shown);
        LoadedPanel loaded;
        FileDetailPanel &panel = loaded.panel;
        int runs = 0;
        // The file on show has no EXIF date, and the button must still appear, since it acts on
        // the selection. The panel is never shown here, which works because button() tests
        // visibility relative to the panel.
        loaded.setFile(m_plain);
        panel.setSelectedCount(selected);
        if (handler)
            panel.setOnBulkApplyExif([&] { ++runs; });
        // The count is part of the text, so five files give "Use EXIF (5 files)". For one file the
        // search is for "(1 files)" and must find nothing.
        QPushButton *bulk = button(panel, QStringLiteral("Use EXIF (%1 files)").arg(selected));
        QCOMPARE(bulk != nullptr, shown);
        if (bulk) {
            bulk->click();
            QCOMPARE(runs, 1);
        }
    }

    // The user moves on before the previous file's EXIF read is back.
    void staleResultsAreDropped_data()
    {
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("exifDate");
        QTest::newRow("to a pdf") << m_pdf << "<absent>";
        QTest::newRow("to a png without exif") << m_plain << "<absent>";
        QTest::newRow("to another photo")
            << jpegWith("other.jpg", {"-DateTimeOriginal=2001:02:03 04:05:06"})
            << "2001-02-03  04:05:06";
    }

    void staleResultsAreDropped()
    {
        QFETCH(QString, next);
        QFETCH(QString, exifDate);
        LoadedPanel loaded;
        FileDetailPanel &panel = loaded.panel;
        panel.show();
        loaded.setFile(m_photo);
        // Follows at once, with no event loop in between, so the first file's results cannot have
        // been delivered to this thread yet.
        loaded.setFile(next);
        // Drained in the order the files were set, so late results of the first photo have had
        // their chance to do harm before the checks.
        drainReads(m_photo);
        drainReads(next);
        QTRY_COMPARE(row(panel, "EXIF Date"), exifDate);
        // Only the first photo has an altitude and a title, so either row showing up would be a
        // leftover from it.
        QCOMPARE(row(panel, "Altitude"), QString("<absent>"));
        QCOMPARE(row(panel, "Title"), QString("<absent>"));
        QCOMPARE(row(panel, "File name"), QFileInfo(next).fileName());
    }

    // After a GPS write the home screen raises the revision; the same file reloads.
    void revisionReloads()
    {
        const QString file = jpegWith("moved.jpg", {"-GPSLatitude=10", "-GPSLatitudeRef=N",
                                                    "-GPSLongitude=20", "-GPSLongitudeRef=E"});
        LoadedPanel loaded;
        FileDetailPanel &panel = loaded.panel;
        panel.show();
        loaded.setFile(file);
        QTRY_COMPARE(row(panel, "Location"), GpsLocation(10, 20).dmsLabel());
        // The # makes exiftool take the reference as a raw number. 1 means below sea level, so 3.2
        // is shown as -3.2m.
        QVERIFY(FixtureFiles::exiftool(file, {"-GPSLatitude=45", "-GPSAltitude=3.2",
                                               "-GPSAltitudeRef#=1"}));
        loaded.setFile(file); // the same path again: nothing is reloaded
        // Gives a wrongly started read time to finish, so the old position still showing really
        // means that nothing was read again.
        drainReads(file);
        QCOMPARE(row(panel, "Location"), GpsLocation(10, 20).dmsLabel());
        // Goes from 0 to 1 with the same item, which is enough for a reload. Only the latitude
        // changed, so the new position is 45, 20.
        loaded.setPreviewRevision(1);
        QTRY_COMPARE(row(panel, "Location"), GpsLocation(45, 20).dmsLabel());
        QTRY_COMPARE(row(panel, "Altitude"), QString("-3.2m"));
    }
};

} // namespace tarvik_tests::file_detail_panel_test

// The moc output for the class above is included right after this, as the class is not declared in
// a header.
TARVIK_TEST_MAIN(tarvik_tests::file_detail_panel_test::FileDetailPanelTest)
#include "file_detail_panel_test.moc"
