/*
 * Checks how a file list displays names, shares its width between columns and reacts to drops.
 * Names go through the model alone, while column widths are read from the table's header once the
 * window is exposed, since the layout settles only then. The drop test sends hand-made enter, move
 * and drop events to the table's viewport and logs the resulting signals as short strings. Its
 * data rows describe both the dragged payload and the expected report in a small text notation,
 * which payload() and the signal handlers translate.
 */
#include "models/date_bucket.h"
#include "screens/home_state.h"
#include "support/test_main.h"
#include "views/date_bucket_mime.h"
#include "views/file_list.h"
#include "views/file_list_model.h"
#include "views/file_paths_mime.h"
#include "views/file_row_delegate.h"
#include "views/file_table_view.h"
#include "views/home_layout.h"

#include <QApplication>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QTest>

#include <memory>

namespace tarvik_tests::file_list_test {

using namespace tarvik;

namespace {

// Size and times are the same for all items, and the date tests depend on the time given here: it
// has to appear as "2020-01-01  12:00".
FileItem item(const QString &name, bool isDirectory = false)
{
    const QDateTime at(QDate(2020, 1, 1), QTime(12, 0));
    return FileItem(QStringLiteral("/photos/") + name, name, 0, at, at, isDirectory);
}

QString at(const QString &name)
{
    return QStringLiteral("/photos/") + name;
}

// What a drag carries, built from a short description: "files:a.jpg,b.jpg",
// "bucket:2019-07", "bucket-garbage" or "text".
QMimeData *payload(const QString &spec)
{
    // The returned object belongs to the caller, which has to delete it. The numbers 6 and 7 below
    // are the lengths of the "files:" and "bucket:" prefixes.
    if (spec.startsWith(QStringLiteral("files:"))) {
        QStringList paths;
        for (const QString &name : spec.mid(6).split(QLatin1Char(',')))
            paths.append(at(name));
        return FilePathsMime::encode(paths);
    }
    // The parse result is dereferenced unchecked, so the text after the prefix must be a valid
    // bucket: a year, a month or a day, as in "2019", "2019-07" or "2019-07-04".
    if (spec.startsWith(QStringLiteral("bucket:")))
        return DateBucketMime::encode(*DateBucket::tryParse(spec.mid(7)));
    auto *mime = new QMimeData;
    // The format is the right one but its JSON breaks off, so the payload can be refused only by
    // decoding it and not by looking at its type. The plain text below is the opposite case: a
    // sensible path in a format that is neither files nor a bucket.
    if (spec == QStringLiteral("bucket-garbage"))
        mime->setData(DateBucketMime::type(), "{\"year\":");
    else
        mime->setText(at(QStringLiteral("a.jpg")));
    return mime;
}

} // namespace

class FileListTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A name with controls that reorder text shows them written out, so it
    // cannot pass for another; the file keeps its own name and path.
    void bidiControlsShowInNames_data()
    {
        // Shown raw, U+202E would make the tail "gpj.exe" read backwards, so the program would
        // look like "invoiceexe.jpg". Arabic letters are right to left by nature and are no
        // control characters, so they must come through unchanged.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("right-to-left override")
            << QString::fromUtf8("invoice\u202Egpj.exe") << "invoice[U+202E]gpj.exe";
        QTest::newRow("isolates and marks")
            << QString::fromUtf8("a\u2067b\u2069c\u200F.txt") << "a[U+2067]b[U+2069]c[U+200F].txt";
        QTest::newRow("Arabic letters stay as they are")
            << QString::fromUtf8("\u0635\u0648\u0631\u0629.jpg")
            << QString::fromUtf8("\u0635\u0648\u0631\u0629.jpg");
    }

    // The display text and the text for screen readers must both carry the written-out form, while
    // PathRole must still give the real path, which is what identifies the file.
    void bidiControlsShowInNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        FileListModel model;
        model.setFiles({item(name)});
        const QModelIndex cell = model.index(0, FileListModel::NameColumn);
        QCOMPARE(cell.data().toString(), shown);
        QCOMPARE(cell.data(Qt::AccessibleTextRole).toString(), shown);
        QCOMPARE(cell.data(FileListModel::PathRole).toString(), at(name));
    }

    // Inside a layout the table's viewport is sized after the list itself; the
    // columns must follow the viewport's final width, not the width it had first.
    void columnsFillTheViewportOnceShownInALayout()
    {
        QWidget window;
        auto *list = new FileList(&window);
        window.resize(1000, 600);
        // The list is placed by hand and fills the window; the column widths are compared with the
        // viewport's width, which may be smaller than the list's own.
        list->setGeometry(0, 0, 1000, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QHeaderView *header = list->table()->horizontalHeader();
        const int viewport = list->table()->viewport()->width();
        QTRY_VERIFY(header->sectionSize(FileListModel::NameColumn) > 0);
        int total = 0;
        for (int c = 0; c < FileListModel::ColumnCount; ++c)
            total += header->sectionSize(c);
        // The columns may fall up to 4 pixels short of the viewport but never exceed it, as a
        // wider total would need horizontal scrolling.
        QVERIFY2(total >= viewport - 4 && total <= viewport,
                 qPrintable(QStringLiteral("%1 of %2").arg(total).arg(viewport)));

        // Narrowing the list must shrink the columns as well. The wait makes sure the viewport has
        // taken its new width before the sum is read, and only the upper limit is checked this
        // time.
        list->setGeometry(0, 0, 700, 600);
        QTRY_COMPARE(list->table()->viewport()->width() < viewport, true);
        total = 0;
        for (int c = 0; c < FileListModel::ColumnCount; ++c)
            total += header->sectionSize(c);
        QVERIFY(total <= list->table()->viewport()->width());
    }

    // At the main window's first size (1200 wide, the date buckets shown) the date
    // columns show the whole date and time, whatever the font; Type gives way.
    void datesShowWholeAtTheDefaultWindowSize_data()
    {
        QTest::addColumn<double>("fontScale");
        QTest::newRow("the window's font") << 1.0;
        QTest::newRow("a larger font") << 1.4;
    }

    void datesShowWholeAtTheDefaultWindowSize()
    {
        QFETCH(double, fontScale);
        // Taken from the layout code instead of a fixed number, so the test follows any change in
        // how the main row is divided.
        const int width =
            HomeLayout::mainRow(1200, 1, HomeState::defaultListFraction).list;
        QWidget window;
        auto *list = new FileList(&window);
        QFont font = list->table()->font();
        // Scales the table's own font, so 1.0 keeps the default and 1.4 makes the dates need more
        // room in the same width.
        font.setPointSizeF(font.pointSizeF() * fontScale);
        list->table()->setFont(font);
        QList<FileItem> files;
        for (int i = 0; i < 60; ++i) // enough for a vertical scroll bar
            files.append(item(QStringLiteral("photo %1.jpg").arg(i)));
        list->setFiles(files);
        window.resize(width, 600);
        list->setGeometry(0, 0, width, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QHeaderView *header = list->table()->horizontalHeader();
        QTRY_VERIFY(header->sectionSize(FileListModel::NameColumn) > 0);

        // The cells are measured with the delegate's small font derived from the table's, since
        // measuring with the table's font itself would ask for a different width.
        const QFontMetrics metrics(FileRowDelegate::smallFont(list->table()->font()));
        for (int column : {FileListModel::CreatedColumn, FileListModel::ModifiedColumn}) {
            const QString text = list->model()->index(0, column).data().toString();
            QCOMPARE(text, QString("2020-01-01  12:00"));
            const int room = header->sectionSize(column) - 12; // the delegate's padding
            // elidedText returns the string unchanged only if it fits, so equality means that the
            // date is shown whole.
            QCOMPARE(metrics.elidedText(text, Qt::ElideRight, room), text);
        }
        QVERIFY(header->sectionSize(FileListModel::TypeColumn) > 0);
        // With the larger font the type column may cut its label and only has to stay visible, so
        // the full text is required at scale 1.0 alone.
        if (fontScale == 1.0) { // and the type's label too, where the name makes room
            const QString type =
                list->model()->index(0, FileListModel::TypeColumn).data().toString();
            QCOMPARE(type, QStringLiteral("JPEG Image"));
            const int room = header->sectionSize(FileListModel::TypeColumn) - 12;
            QCOMPARE(metrics.elidedText(type, Qt::ElideRight, room), type);
        }
        int total = 0;
        for (int c = 0; c < FileListModel::ColumnCount; ++c)
            total += header->sectionSize(c);
        // Giving the dates their room must not push the columns past the viewport, which the
        // scroll bar has already made narrower.
        QVERIFY(total <= list->table()->viewport()->width());
    }

    void dropsOntoRows_data()
    {
        // For each row, hover is the tint expected on the target while the drag is over it, and an
        // empty report means that the drop must emit nothing.
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QStringList>("selection");
        QTest::addColumn<bool>("fileDrops");
        QTest::addColumn<int>("hover");
        QTest::addColumn<QString>("reported"); // "copy:source>target" or "bucket:label:paths"

        const QStringList none;
        // Deliberately not in name order, so the expected reports show whether the order of the
        // selection or drag was kept or the rows were sorted.
        const QStringList three{at("c.jpg"), at("a.jpg"), at("b.jpg")};
        const int file = FileListModel::FileHover, date = FileListModel::DateBucketHover,
                  no = FileListModel::NoHover;
        QTest::newRow("a file onto another") << "files:a.jpg" << "b.jpg" << none << true << file
                                             << "copy:a.jpg>b.jpg";
        QTest::newRow("a file onto itself") << "files:a.jpg" << "a.jpg" << none << true << no << "";
        // The target a.jpg is among the dragged files but is not the first, so the drop counts;
        // c.jpg leads the payload and becomes the source. Only a source equal to its target is
        // refused, as in the row above.
        QTest::newRow("three onto one of them: the first is the source")
            << "files:c.jpg,a.jpg,b.jpg" << "a.jpg" << three << true << file << "copy:c.jpg>a.jpg";
        QTest::newRow("a file onto a folder") << "files:a.jpg" << "Trips" << none << true << file
                                              << "copy:a.jpg>Trips";
        QTest::newRow("file drops not offered")
            << "files:a.jpg" << "b.jpg" << none << false << no << "";
        // An unselected target is dated alone, and the selected a.jpg and c.jpg stay out of the
        // report. In the next case the target belongs to the selection, so all three paths are
        // reported.
        QTest::newRow("bucket onto an unselected row")
            << "bucket:2019-07" << "b.jpg" << QStringList{at("a.jpg"), at("c.jpg")} << true << date
            << "bucket:2019-07:b.jpg";
        QTest::newRow("bucket onto a selected row takes the selection in its order")
            << "bucket:2019" << "a.jpg" << three << true << date << "bucket:2019:c.jpg,a.jpg,b.jpg";
        QTest::newRow("bucket onto the one selected row")
            << "bucket:2019-07-04" << "b.jpg" << QStringList{at("b.jpg")} << true << date
            << "bucket:2019-07-04:b.jpg";
        QTest::newRow("bucket onto a folder row") << "bucket:2019" << "Trips" << none << true << date
                                                  << "bucket:2019:Trips";
        // The switch covers file drops only; a bucket must still be accepted with it off.
        QTest::newRow("bucket taken while file drops are off")
            << "bucket:2019" << "b.jpg" << none << false << date << "bucket:2019:b.jpg";
        QTest::newRow("unreadable bucket") << "bucket-garbage" << "b.jpg" << none << true << no << "";
        QTest::newRow("text from another program") << "text" << "b.jpg" << none << true << no << "";
    }

    // Real drag events on the table: the row's tint while hovering, and what the
    // drop reports (or that it reports nothing).
    void dropsOntoRows()
    {
        QFETCH(QString, dragged);
        QFETCH(QString, target);
        QFETCH(QStringList, selection);
        QFETCH(bool, fileDrops);
        QFETCH(int, hover);
        QFETCH(QString, reported);

        FileList list;
        list.resize(900, 400);
        list.setFiles({item("a.jpg"), item("b.jpg"), item("c.jpg"), item("Trips", true)});
        list.setSelectedPaths(selection);
        list.setFileDropEnabled(fileDrops);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QStringList reports;
        connect(&list, &FileList::fileDateDropped, this,
                [&](const QString &source, const QString &to) {
                    reports << "copy:" + QFileInfo(source).fileName() + ">"
                                   + QFileInfo(to).fileName();
                });
        connect(&list, &FileList::dateBucketDropped, this,
                [&](const DateBucket &bucket, const QStringList &paths) {
                    QStringList names;
                    for (const QString &path : paths)
                        names << QFileInfo(path).fileName();
                    reports << "bucket:" + bucket.label() + ":" + names.join(QLatin1Char(','));
                });

        // The row is looked up in the model's sorted paths, because the position in the list given
        // to setFiles need not be the row on screen. A missing name gives -1 and stops the test.
        const int row = int(list.model()->sortedPaths().indexOf(at(target)));
        QVERIFY(row >= 0);
        FileTableView *table = list.table();
        // A point just inside the target's name cell, in viewport coordinates, as the events below
        // go to the viewport.
        const QPoint point(table->columnViewportPosition(FileListModel::NameColumn) + 10,
                           table->rowViewportPosition(row) + 5);
        // The events keep only a bare pointer to this data, so it is created before them and
        // outlives them all.
        const std::unique_ptr<QMimeData> mime(payload(dragged));
        QDragEnterEvent enter(point, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(table->viewport(), &enter);
        QDragMoveEvent move(point, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(table->viewport(), &move);
        // Acceptance and tint must agree: a refused drag leaves the row without a tint.
        QCOMPARE(move.isAccepted(), hover != FileListModel::NoHover);
        QCOMPARE(list.model()->index(row, 0).data(FileListModel::DropHoverRole).toInt(), hover);

        // The drop is sent even after a refused move, to prove that it reports nothing by itself.
        // Afterwards the tint must be gone in either case.
        QDropEvent drop(QPointF(point), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(table->viewport(), &drop);
        QCOMPARE(list.model()->index(row, 0).data(FileListModel::DropHoverRole).toInt(),
                 int(FileListModel::NoHover));
        // An empty expectation becomes an empty list, not a list with one empty string, so a stray
        // signal fails the test as surely as a wrong one.
        QCOMPARE(reports, reported.isEmpty() ? QStringList() : QStringList{reported});
    }
};

} // namespace tarvik_tests::file_list_test

TARVIK_TEST_MAIN(tarvik_tests::file_list_test::FileListTest)
#include "file_list_test.moc"
