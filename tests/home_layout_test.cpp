/*
 * Checks the calculations behind the home screen: panel and column widths, what a click does to
 * the selection, sort order, status text and the drag label. The calls take plain numbers, strings
 * and FileItem values, so no window is shown and no file is made. Several checks are table-driven:
 * a function ending in _data fills rows of input and expected output, and Qt Test runs the
 * function of the same name once per row. The tests share no state, so their order does not
 * matter.
 */
#include "models/sort_column.h"
#include "support/test_main.h"
#include "views/file_drag_feedback.h"
#include "views/file_list_model.h"
#include "views/file_selection.h"
#include "views/home_layout.h"
#include "views/home_toolbar.h"

#include <QtTest>

namespace tarvik_tests::home_layout_test {

using namespace tarvik;

// The arithmetic and rules behind the home screen's widgets, without widgets.
class HomeLayoutTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs these slots by name through the meta-object, so a test and its _data slot have
    // to be renamed together; otherwise QFETCH finds no column to read.
    void panelWidths_data();
    void panelWidths();
    void splitSharesWhatPanelsLeave();
    void dividerDragClamps_data();
    void dividerDragClamps();
    void columns_data();
    void columns();
    void typeColumnKeepsItsLabel_data();
    void typeColumnKeepsItsLabel();
    void selectionClicks();
    void shiftClickAfterListShrank();
    void sortFoldersFirst_data();
    void sortFoldersFirst();
    void sortNamesFallBack();
    void statusText_data();
    void statusText();
    void dragText();
};

void HomeLayoutTest::panelWidths_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("panels");
    QTest::addColumn<int>("expected");
    // The rows fit (width - 400) / panels, held between 0 and 240: 700 gives 300 / 2 = 150, 880
    // gives exactly 240, and 300 would be negative and gives 0.
    QTest::newRow("700, both") << 700 << 2 << 150;
    QTest::newRow("880, both") << 880 << 2 << 240;
    QTest::newRow("2000, both") << 2000 << 2 << 240;
    QTest::newRow("400, both") << 400 << 2 << 0;
    QTest::newRow("300, one") << 300 << 1 << 0;
    QTest::newRow("600, one") << 600 << 1 << 200;
    QTest::newRow("700, one") << 700 << 1 << 240;
    QTest::newRow("1000, none") << 1000 << 0 << 0;
}

void HomeLayoutTest::panelWidths()
{
    QFETCH(int, width);
    QFETCH(int, panels);
    QFETCH(int, expected);
    QCOMPARE(HomeLayout::panelWidth(width, panels), expected);
}

void HomeLayoutTest::splitSharesWhatPanelsLeave()
{
    // 1000 wide, two panels of 240 and the 6-wide divider leave 514: 0.65 of it, rounded.
    const HomeLayout::MainRow row = HomeLayout::mainRow(1000, 2, 0.65);
    QCOMPARE(row.panel, 240);
    QCOMPARE(row.list, 334);
    QCOMPARE(row.detail, 180);
    // Rounding must neither lose nor add a pixel: 2 * 240 + 334 + 6 + 180 = 1000.
    QCOMPARE(row.panel * 2 + row.list + HomeLayout::dividerWidth + row.detail, 1000);
}

void HomeLayoutTest::dividerDragClamps_data()
{
    QTest::addColumn<double>("dx");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("panels");
    QTest::addColumn<double>("expected");
    // R = 1000 - 480 = 520.
    QTest::newRow("small move") << 52.0 << 1000 << 2 << 0.75;
    // Drags start from 0.65, set in the test body. Moving 52 of 520 adds 0.1, while 5000 would add
    // more than 9 and stops at the upper limit.
    QTest::newRow("far right") << 5000.0 << 1000 << 2 << 0.85;
    QTest::newRow("far left") << -5000.0 << 1000 << 2 << 0.3;
    // A narrow row counts as at least 200 wide.
    QTest::newRow("narrow") << 20.0 << 150 << 0 << 0.75;
}

void HomeLayoutTest::dividerDragClamps()
{
    QFETCH(double, dx);
    QFETCH(int, width);
    QFETCH(int, panels);
    QFETCH(double, expected);
    // The comparison is relative because 0.65 + 0.1 has no exact binary form. It would not work
    // for an expected value of 0.
    QVERIFY(qFuzzyCompare(HomeLayout::draggedFraction(0.65, dx, width, panels), expected));
}

void HomeLayoutTest::columns_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("scale");
    QTest::addColumn<int>("dragged"); // -1: default width
    QTest::addColumn<int>("thumbnail");
    QTest::addColumn<int>("name");
    // The name gets 0.35 of what the thumbnail and the 90-wide size column leave: 730 - 40 - 90 =
    // 600, and 0.35 * 600 = 210.
    QTest::newRow("default 0.35x") << 730 << 1 << -1 << 40 << 210;
    // The thumbnail column grows with the scale, 4 * 40 = 160, which leaves 750; the name's 262.5
    // comes out as 262.
    QTest::newRow("scale 4") << 1000 << 4 << -1 << 160 << 262;
    // The upper limit is 420, which is 0.7 of the 600 left over; the lower one in the next row is
    // 60.
    QTest::newRow("dragged wide, clamped") << 730 << 1 << 2000 << 40 << 420;
    QTest::newRow("dragged narrow, clamped") << 730 << 1 << 10 << 40 << 60;
    QTest::newRow("tiny list keeps 60") << 100 << 1 << -1 << 40 << 60;
}

void HomeLayoutTest::columns()
{
    QFETCH(int, width);
    QFETCH(int, scale);
    QFETCH(int, dragged);
    QFETCH(int, thumbnail);
    QFETCH(int, name);
    // A table column cannot hold a missing value simply, so -1 stands for a name column the user
    // has not dragged.
    const HomeLayout::Columns c = HomeLayout::columns(
        width, scale, dragged < 0 ? std::nullopt : std::optional<int>(dragged));
    QCOMPARE(c.thumbnail, thumbnail);
    QCOMPARE(c.name, name);
    QCOMPARE(c.size, 90);
    QCOMPARE(HomeLayout::thumbnailSize(4), 112);
}

// The dates take what a whole date needs (130 here) from the Type column, but
// never so much that its label (80) or half its share goes; until the user sizes
// it, the name column narrows (down to a quarter) to make that room.
void HomeLayoutTest::typeColumnKeepsItsLabel_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("name");
    QTest::addColumn<int>("date");
    QTest::addColumn<int>("type");
    // 900 - 40 - 90 leaves 770. The name takes 269, and the remaining 501 splits into three
    // columns of 167, wide enough for dates and label.
    QTest::newRow("roomy: equal shares") << 900 << 269 << 167 << 167;
    // Of the 371 left after the name, an equal share would be about 123, too narrow for a date.
    // The dates get 130 each and the type 371 - 260 = 111.
    QTest::newRow("dates whole, the type the rest") << 700 << 199 << 130 << 111;
    // 470 has to hold 2 * 130 + 80 = 340, so the name drops from 164 to 130, still above its
    // quarter of 117.
    QTest::newRow("the name makes room for all") << 600 << 130 << 130 << 80;
    // Of 334 the name stops at a quarter, 83. The type keeps half of its third of 251, which is
    // 41, and the dates share the other 210.
    QTest::newRow("both panels open: the type keeps a part") << 464 << 83 << 105 << 41;
}

void HomeLayoutTest::typeColumnKeepsItsLabel()
{
    QFETCH(int, width);
    QFETCH(int, name);
    QFETCH(int, date);
    QFETCH(int, type);
    const HomeLayout::Columns c = HomeLayout::columns(width, 1, std::nullopt, 130, 80);
    QCOMPARE(c.name, name);
    QCOMPARE(c.date, date);
    QCOMPARE(c.type, type);
    // The columns must fill the list exactly, whatever was rounded on the way.
    QCOMPARE(c.thumbnail + c.name + 2 * c.date + c.type + c.size, width);
    // A width the user dragged the name to is kept.
    QCOMPARE(HomeLayout::columns(width, 1, 100, 130, 80).name, 100);
}

void HomeLayoutTest::selectionClicks()
{
    const QStringList rows{"A", "B", "C", "D", "E"};
    using FileSelection::afterClick;
    QStringList s = afterClick({}, rows, std::nullopt, 1, false, false);
    QCOMPARE(s, QStringList({"B"}));
    s = afterClick(s, rows, 1, 3, false, true);
    QCOMPARE(s, QStringList({"B", "C", "D"}));
    // The fifth argument toggles one row, here removing C; the sixth extends from the anchor,
    // which is the argument before the clicked row.
    s = afterClick(s, rows, 3, 2, true, false);
    QCOMPARE(s, QStringList({"B", "D"}));
    // The range runs upwards from C to A. Rows not yet selected are appended in list order, and B
    // and D keep their places.
    s = afterClick(s, rows, 2, 0, false, true);
    QCOMPARE(s, QStringList({"B", "D", "A", "C"}));
    // Command wins over Shift; Shift without an anchor is a plain click.
    QCOMPARE(afterClick(s, rows, 0, 4, true, true), QStringList({"B", "D", "A", "C", "E"}));
    QCOMPARE(afterClick(s, rows, std::nullopt, 4, false, true), QStringList({"E"}));
}

void HomeLayoutTest::shiftClickAfterListShrank()
{
    // The anchor was row 6 before a refresh left three rows.
    const QStringList rows{"A", "B", "C"};
    // The stale anchor is held to the last row, 2, so the range covers rows 1 to 2 instead of
    // reading past the list.
    QCOMPARE(FileSelection::afterClick({}, rows, 6, 1, false, true), QStringList({"B", "C"}));
}

namespace {

// Both dates get the same noon on the given day of January 2020, so the day alone decides an order
// by date.
FileItem item(const QString &name, qint64 size, bool dir = false, int day = 1)
{
    const QDateTime when(QDate(2020, 1, day), QTime(12, 0));
    return FileItem("/f/" + name, name, size, when, when, dir);
}

QStringList names(const QList<FileItem> &items)
{
    QStringList out;
    for (const FileItem &i : items)
        out.append(i.name());
    return out;
}

} // namespace

void HomeLayoutTest::sortFoldersFirst_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("ascending");
    QTest::addColumn<QStringList>("expected");
    // Direction applies inside each group and never moves folders below files: the 10-byte folder
    // stays ahead of the 300-byte file.
    QTest::newRow("size descending") << int(SortColumn::size) << false
                                     << QStringList{"big dir", "small dir", "b.png", "a.jpg",
                                                    "C.txt"};
    QTest::newRow("name ascending, case ignored")
        << int(SortColumn::name) << true
        << QStringList{"big dir", "small dir", "a.jpg", "b.png", "C.txt"};
    QTest::newRow("name descending")
        << int(SortColumn::name) << false
        << QStringList{"small dir", "big dir", "C.txt", "b.png", "a.jpg"};
    // b.png is from day 3 and big dir from day 4, yet the folder comes first because grouping goes
    // before the date.
    QTest::newRow("created ascending")
        << int(SortColumn::created) << true
        << QStringList{"small dir", "big dir", "b.png", "C.txt", "a.jpg"};
    QTest::newRow("type ascending")
        << int(SortColumn::type) << true
        << QStringList{"*", "*", "a.jpg", "b.png", "C.txt"}; // folders tie on type
}

void HomeLayoutTest::sortFoldersFirst()
{
    QFETCH(int, column);
    QFETCH(bool, ascending);
    QFETCH(QStringList, expected);
    const QList<FileItem> files{item("a.jpg", 200, false, 9), item("small dir", 10, true, 2),
                                item("C.txt", 5, false, 5), item("b.png", 300, false, 3),
                                item("big dir", 999, true, 4)};
    const auto sorted = FileListModel::sorted(
        files, SortColumn(column), ascending ? SortDirection::ascending : SortDirection::descending);
    QStringList actual = names(sorted);
    // Assumes expected is no longer than the sorted list, since actual is written at the same
    // index.
    for (qsizetype i = 0; i < expected.size(); ++i) {
        if (expected[i] == "*") // equal items have no defined order
            actual[i] = "*";
    }
    QCOMPARE(actual, expected);
}

void HomeLayoutTest::sortNamesFallBack()
{
    // Stored names may be unknown or absent; both lead to a usable sort, by name and ascending,
    // not to an error.
    QCOMPARE(SortNames::columnFromName(QStringLiteral("date")), SortColumn::name);
    QCOMPARE(SortNames::columnFromName(std::nullopt), SortColumn::name);
    QCOMPARE(SortNames::columnFromName(QStringLiteral("size")), SortColumn::size);
    QCOMPARE(SortNames::directionFromName(QStringLiteral("sideways")), SortDirection::ascending);
    QCOMPARE(SortNames::directionFromName(QStringLiteral("descending")),
             SortDirection::descending);
}

void HomeLayoutTest::statusText_data()
{
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << 12 << 0 << "12 items";
    // A single selected file adds no suffix; the three-file row below shows the suffix after two
    // spaces.
    QTest::newRow("one") << 12 << 1 << "12 items";
    QTest::newRow("three") << 12 << 3 << "12 items  (3 selected)";
    QTest::newRow("one item, no singular") << 1 << 0 << "1 items";
}

void HomeLayoutTest::statusText()
{
    QFETCH(int, items);
    QFETCH(int, selected);
    QFETCH(QString, expected);
    QCOMPARE(HomeToolbar::statusText(items, selected), expected);
}

void HomeLayoutTest::dragText()
{
    QCOMPARE(FileDragFeedback(1).text(), QStringLiteral("1 file"));
    QCOMPARE(FileDragFeedback(3).text(), QStringLiteral("3 files"));
    // A QPixmap needs a running QGuiApplication, so this test cannot move to a main function
    // without one.
    QVERIFY(!FileDragFeedback(3).pixmap().isNull());
}

} // namespace tarvik_tests::home_layout_test

// The class with Q_OBJECT is declared in a .cpp file, so the .moc include below has to stay or its
// meta-object code is not built in.
TARVIK_TEST_MAIN(tarvik_tests::home_layout_test::HomeLayoutTest)
#include "home_layout_test.moc"
