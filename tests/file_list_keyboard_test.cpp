/*
 * Drives a file list with simulated keys, clicks and setter calls and checks what comes out:
 * selected paths, cursor row, emitted signals and section sizes. One test passes key combinations
 * straight to FileListKeys::actionFor without any widget; the others build a Window, which shows
 * six known rows and feeds selection changes back into the list. Where keys are pressed, the test
 * first waits for the window to become active and then focuses the table, because keyboard focus
 * depends on an active window. Data-driven tests read their inputs from the slot of the same name
 * ending in _data. The thumbnail test writes to a notifier that lists share, and leaves it at 1.
 */
#include "app/app_notifiers.h"
#include "support/test_main.h"
#include "views/file_list.h"
#include "views/file_list_keys.h"
#include "views/file_list_model.h"
#include "views/file_table_view.h"
#include "views/home_layout.h"

#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace tarvik_tests::file_list_keyboard_test {

using namespace tarvik;

namespace {

QString at(const QString &name)
{
    return QStringLiteral("/photos/") + name;
}

// A folder first, then five files: the rows in name order.
QList<FileItem> rows()
{
    // The files share one size and one timestamp, so nothing but their names can tell them apart
    // in a sort.
    const QDateTime when(QDate(2020, 1, 1), QTime(12, 0));
    // The row numbers in the tests below rest on this content: album is row 0, a.jpg 1, b.jpg 2,
    // c.jpg 3, d.jpg 4 and e.jpg 5. Adding or renaming an entry shifts the expected cursors.
    QList<FileItem> items{FileItem(at("album"), "album", 0, when, when, true)};
    for (const char *name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"})
        items.append(FileItem(at(name), name, 10, when, when, false));
    return items;
}

// "album,a.jpg" from a list of paths, for short comparisons.
QString names(const QStringList &paths)
{
    // The prefix that at() puts in front, "/photos/", is eight characters long, so mid(8) leaves
    // the bare name. Change the two together. The order of the paths is kept, and an empty list
    // gives an empty string.
    QStringList out;
    for (const QString &path : paths)
        out.append(path.mid(8));
    return out.join(QLatin1Char(','));
}

// One key a line: "Down", "Shift+End", "Ctrl+Space".
void press(QWidget *target, const QString &keys)
{
    // Keys are separated by spaces, so "Down Shift+End" is two clicks. A failed QVERIFY2 in this
    // helper returns from press() alone: the failure is recorded, but the calling test goes on to
    // its next line.
    for (const QString &key : keys.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QKeySequence sequence(key);
        QVERIFY2(!sequence.isEmpty(), qPrintable(key));
        // Each word holds a single combination, so the first entry is the whole of it:
        // "Ctrl+Space" gives Key_Space with the control modifier. Indexing needs the check above,
        // as an empty sequence has no first entry.
        const QKeyCombination combination = sequence[0];
        QTest::keyClick(target, combination.key(), combination.keyboardModifiers());
    }
}

// The list in a window with a button before it, its selection fed back as the
// home screen does.
struct Window
{
    // Declared first because the two children below take its address as their parent while the
    // members are being initialised. It also deletes them, so the raw pointers need no cleanup.
    QWidget widget;
    QPushButton *before = new QPushButton(QStringLiteral("Before"), &widget);
    FileList *list = new FileList(&widget);

    Window()
    {
        auto *layout = new QVBoxLayout(&widget);
        layout->addWidget(before);
        layout->addWidget(list);
        // Closes the loop: a key makes the list emit its new selection, and this hands it back
        // through setSelectedPaths. The tests that read selectedPaths() after a key see the result
        // of that round trip.
        QObject::connect(list, &FileList::selectionChanged, list, &FileList::setSelectedPaths);
        list->setFiles(rows());
        widget.resize(700, 400);
        widget.show();
        // A widget gets the keyboard focus only in an active window. Activation may arrive later,
        // which is why the tests that press keys still wait with qWaitForWindowActive.
        QApplication::setActiveWindow(&widget);
    }
};

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the table for the one
// it is named after. Each test that needs a list builds its own, so no selection or cursor carries
// over from one data row to the next.
class FileListKeyboardTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The control and shift columns hold what the action should report, not which modifiers were
    // held. Shift+End reports shift because it changes how the move selects; Shift+F10 and Ctrl+C
    // report neither, since there the modifier is part of choosing the command.
    void keysMapToCommands_data()
    {
        using FileListKeys::Command;
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("command");
        QTest::addColumn<bool>("control");
        QTest::addColumn<bool>("shift");
        QTest::newRow("down") << "Down" << int(Command::Down) << false << false;
        QTest::newRow("shift+end") << "Shift+End" << int(Command::End) << false << true;
        QTest::newRow("ctrl+up moves alone") << "Ctrl+Up" << int(Command::Up) << true << false;
        QTest::newRow("alt+up goes up") << "Alt+Up" << int(Command::GoUp) << false << false;
        QTest::newRow("backspace") << "Backspace" << int(Command::GoUp) << false << false;
        QTest::newRow("menu") << "Menu" << int(Command::Menu) << false << false;
        QTest::newRow("shift+f10") << "Shift+F10" << int(Command::Menu) << false << false;
        QTest::newRow("plain f10 is the menu bar's") << "F10" << int(Command::None) << false
                                                     << false;
        QTest::newRow("f2") << "F2" << int(Command::Rename) << false << false;
        QTest::newRow("delete") << "Del" << int(Command::Trash) << false << false;
        QTest::newRow("shift+delete is not ours") << "Shift+Del" << int(Command::None) << false
                                                  << false;
        QTest::newRow("ctrl+c") << "Ctrl+C" << int(Command::Copy) << false << false;
        QTest::newRow("ctrl+a") << "Ctrl+A" << int(Command::SelectAll) << false << false;
        QTest::newRow("ctrl+shift+a is the AI's") << "Ctrl+Shift+A" << int(Command::None)
                                                  << false << false;
        // Qt has separate codes for the main Return key and the keypad's Enter, so both need a
        // row.
        QTest::newRow("enter") << "Return" << int(Command::Open) << false << false;
        QTest::newRow("keypad enter") << "Enter" << int(Command::Open) << false << false;
        QTest::newRow("space") << "Space" << int(Command::Select) << false << false;
        QTest::newRow("ctrl+space") << "Ctrl+Space" << int(Command::Select) << true << false;
        QTest::newRow("a letter") << "X" << int(Command::None) << false << false;
        QTest::newRow("tab") << "Tab" << int(Command::None) << false << false;
    }

    void keysMapToCommands()
    {
        QFETCH(QString, keys);
        QFETCH(int, command);
        QFETCH(bool, control);
        QFETCH(bool, shift);
        const QKeyCombination combination = QKeySequence(keys)[0];
        const FileListKeys::Action action =
            FileListKeys::actionFor(combination.key(), combination.keyboardModifiers());
        QCOMPARE(int(action.command), command);
        // With no command the modifiers mean nothing, so the last two columns are not compared for
        // the None rows.
        if (command != int(FileListKeys::Command::None)) {
            QCOMPARE(action.control, control);
            QCOMPARE(action.shift, shift);
        }
    }

    // The selection after a key sequence, from no selection and no cursor.
    void keysMoveAndSelect_data()
    {
        // The selected column is in selection order, not row order: Shift+Home from the last row
        // expects e.jpg first and album last, running from the anchor to the cursor.
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<int>("cursor");
        QTest::newRow("first down takes the first row") << "Down" << "album" << 0;
        QTest::newRow("down down") << "Down Down" << "a.jpg" << 1;
        QTest::newRow("up with nothing selected takes the cursor's row") << "Up" << "album"
                                                                         << 0;
        // End lands on row 5, the last one, and the two further steps must neither wrap round nor
        // clear the selection.
        QTest::newRow("down past the end stays") << "End Down Down" << "e.jpg" << 5;
        QTest::newRow("home") << "End Home" << "album" << 0;
        QTest::newRow("page down stops at the end") << "PgDown PgDown PgDown" << "e.jpg" << 5;
        QTest::newRow("page up stops at the top") << "End PgUp PgUp PgUp" << "album" << 0;
        QTest::newRow("shift extends") << "Down Down Shift+Down Shift+Down" << "a.jpg,b.jpg,c.jpg"
                                       << 3;
        QTest::newRow("shift back shrinks") << "Down Down Shift+Down Shift+Down Shift+Up"
                                            << "a.jpg,b.jpg" << 2;
        // End and Up leave the anchor on d.jpg, row 4. Shift+Up stretches the range to c.jpg, the
        // first Shift+Down shrinks it back to d.jpg alone, and the second crosses to the other
        // side, giving rows 4 and 5.
        QTest::newRow("shift across the anchor") << "End Up Shift+Up Shift+Down Shift+Down"
                                                 << "d.jpg,e.jpg" << 5;
        QTest::newRow("shift+end") << "Down Down Shift+End" << "a.jpg,b.jpg,c.jpg,d.jpg,e.jpg"
                                   << 5;
        QTest::newRow("shift+home") << "End Shift+Home"
                                    << "e.jpg,d.jpg,c.jpg,b.jpg,a.jpg,album" << 0;
        QTest::newRow("ctrl moves the cursor alone") << "Down Ctrl+Down Ctrl+Down" << "album"
                                                     << 2;
        QTest::newRow("ctrl+space adds") << "Down Ctrl+Down Ctrl+Down Ctrl+Space"
                                         << "album,b.jpg" << 2;
        // Toggling the only selected row leaves an empty selection, yet the cursor stays on row 0.
        QTest::newRow("ctrl+space takes out") << "Down Ctrl+Space" << "" << 0;
        QTest::newRow("space selects the cursor's row alone")
            << "Down Ctrl+Down Ctrl+Down Space" << "b.jpg" << 2;
        // Down selects row 0, two Ctrl+Down move the cursor to row 2, and Ctrl+Space adds b.jpg
        // and makes it the anchor. Ctrl+Down then goes to row 3 without selecting, and
        // Ctrl+Shift+Down to row 4 adds rows 2 to 4. Album survives because control keeps what was
        // selected before.
        QTest::newRow("ctrl+shift adds from the anchor")
            << "Down Ctrl+Down Ctrl+Down Ctrl+Space Ctrl+Down Ctrl+Shift+Down"
            << "album,b.jpg,c.jpg,d.jpg" << 4;
        QTest::newRow("ctrl+a") << "Down Ctrl+A" << "album,a.jpg,b.jpg,c.jpg,d.jpg,e.jpg" << 0;
    }

    // Replays the keys on a fresh window, then checks the outcome three ways: the model's
    // selection in order, the cursor as both the list and the table's current index give it, and
    // the accessible table.
    void keysMoveAndSelect()
    {
        QFETCH(QString, keys);
        QFETCH(QString, selected);
        QFETCH(int, cursor);
        Window window;
        QVERIFY(QTest::qWaitForWindowActive(&window.widget));
        window.list->table()->setFocus();
        press(window.list->table(), keys);
        QCOMPARE(names(window.list->model()->selectedPaths()), selected);
        QCOMPARE(window.list->cursorRow(), cursor);
        QCOMPARE(window.list->table()->currentIndex().row(), cursor);
        // A screen reader reads the same selection off the table.
        QAccessibleInterface *table = QAccessible::queryAccessibleInterface(window.list->table());
        QStringList read;
        for (QAccessibleInterface *cell : table->tableInterface()->selectedCells()) {
            // Selection is reported cell by cell, so keeping just the name column counts a
            // selected row once.
            if (cell->tableCellInterface()->columnIndex() == FileListModel::NameColumn)
                read.append(cell->text(QAccessible::Name));
        }
        // Skipping empty parts turns an empty expectation into an empty list instead of a list
        // holding one empty string. Both sides are sorted because the cells need not come in the
        // order of selection.
        QStringList expected = selected.split(QLatin1Char(','), Qt::SkipEmptyParts);
        read.sort();
        expected.sort();
        QCOMPARE(read, expected);
    }

    // The keys that act on the cursor's row hand it on, and leave the selection.
    void keysActOnTheCursorsRow_data()
    {
        // The signal column is the tag that the test's own handlers write down, not a signal's
        // name. The row column is the file the signal should carry: "End Up Del" goes to row 5,
        // then 4, so d.jpg is trashed.
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("signal");
        QTest::addColumn<QString>("row");
        QTest::newRow("enter opens a file") << "Down Down Return" << "opened" << "a.jpg";
        QTest::newRow("enter opens a folder") << "Down Return" << "opened" << "album";
        QTest::newRow("f2 renames") << "End F2" << "rename" << "e.jpg";
        QTest::newRow("delete trashes") << "End Up Del" << "trash" << "d.jpg";
        QTest::newRow("ctrl+c copies") << "Down Down Ctrl+C" << "copy" << "a.jpg";
        QTest::newRow("menu key") << "Down Down Down Menu" << "menu" << "b.jpg";
        QTest::newRow("shift+f10") << "Down Shift+F10" << "menu" << "album";
        QTest::newRow("f2 with nothing chosen takes the first row") << "F2" << "rename"
                                                                    << "album";
    }

    void keysActOnTheCursorsRow()
    {
        QFETCH(QString, keys);
        QFETCH(QString, signal);
        QFETCH(QString, row);
        Window window;
        QVERIFY(QTest::qWaitForWindowActive(&window.widget));
        QStringList seen;
        QPoint menuAt;
        FileList *list = window.list;
        // Builds one handler for each tag. The inner lambda copies the tag, as it outlives the
        // call that made it, but refers to the shared list, so all the signals write into one log.
        const auto note = [&seen](const QString &what) {
            return [&seen, what](const FileItem &item) { seen << what + ':' + item.name(); };
        };
        connect(list, &FileList::fileOpened, list, note("opened"));
        connect(list, &FileList::renameRequested, list, note("rename"));
        connect(list, &FileList::trashRequested, list, note("trash"));
        connect(list, &FileList::copyRequested, list, note("copy"));
        connect(list, &FileList::contextMenuRequested, list,
                [&](const FileItem &item, const QPoint &pos) {
                    seen << "menu:" + item.name();
                    menuAt = pos;
                });
        list->table()->setFocus();
        press(list->table(), keys);
        // Comparing the whole log also proves that nothing else fired: "Down Down Return" must
        // leave exactly "opened:a.jpg".
        QCOMPARE(seen, QStringList{signal + ':' + row});
        if (signal == QLatin1String("menu")) {
            // Under the row's name, where the eye already is.
            const int index = int(list->model()->sortedPaths().indexOf(at(row)));
            const QRect cell = list->table()->visualRect(
                list->model()->index(index, FileListModel::NameColumn));
            // The signal carries a global position while visualRect is in viewport coordinates, so
            // the point is mapped back before the two are compared.
            QCOMPARE(list->table()->viewport()->mapFromGlobal(menuAt), cell.bottomLeft());
        }
    }

    void backspaceAndAltUpGoUp()
    {
        Window window;
        QVERIFY(QTest::qWaitForWindowActive(&window.widget));
        QSignalSpy up(window.list, &FileList::goUpRequested);
        window.list->table()->setFocus();
        press(window.list->table(), QStringLiteral("Backspace Alt+Up"));
        QCOMPARE(up.size(), 2);
    }

    // The list's keys win over a window shortcut on the same key while it has the
    // focus, and leave the others to the window.
    void listKeysWinOverWindowShortcuts()
    {
        Window window;
        QVERIFY(QTest::qWaitForWindowActive(&window.widget));
        // An action's shortcut works only once the action is added to a widget, here the window
        // that holds the list. One uses a key the list handles itself, the other a combination the
        // list maps to no command.
        auto *deleteAction = new QAction(&window.widget);
        deleteAction->setShortcut(QKeySequence::Delete);
        window.widget.addAction(deleteAction);
        auto *aiAction = new QAction(&window.widget);
        aiAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
        window.widget.addAction(aiAction);
        QSignalSpy deleteFired(deleteAction, &QAction::triggered);
        QSignalSpy aiFired(aiAction, &QAction::triggered);
        QSignalSpy trash(window.list, &FileList::trashRequested);
        window.list->table()->setFocus();
        // Del must reach the list alone, so trash counts one and the window's delete action none.
        // Ctrl+Shift+A must pass through and trigger the other action.
        press(window.list->table(), QStringLiteral("Down Del Ctrl+Shift+A"));
        QCOMPARE(trash.size(), 1);
        QCOMPARE(deleteFired.size(), 0);
        QCOMPARE(aiFired.size(), 1);
    }

    // A click gives the list the focus; Tab reaches it and leaves it again.
    void clickAndTabFocusTheList()
    {
        Window window;
        QVERIFY(QTest::qWaitForWindowActive(&window.widget));
        FileTableView *table = window.list->table();
        // Tab follows the order in which the widgets were created, so the table comes next after
        // the button.
        window.before->setFocus();
        QTest::keyClick(window.before, Qt::Key_Tab);
        QTRY_VERIFY(table->hasFocus());
        QTest::keyClick(table, Qt::Key_Tab);
        QTRY_VERIFY(!table->hasFocus());

        window.before->setFocus();
        // Row 2 is b.jpg. The rectangle is in viewport coordinates, and the viewport is also the
        // widget that receives an item view's mouse events, so the click is sent there and not to
        // the table.
        const QRect second = table->visualRect(window.list->model()->index(2, 1));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, second.center());
        QVERIFY(table->hasFocus());
        QCOMPARE(names(window.list->model()->selectedPaths()), QStringLiteral("b.jpg"));
        // The keyboard goes on from the clicked row.
        press(table, QStringLiteral("Shift+Down"));
        QCOMPARE(names(window.list->model()->selectedPaths()), QStringLiteral("b.jpg,c.jpg"));
    }

    // A selection made elsewhere (a file opened at start) brings the cursor to it,
    // and a new listing keeps the cursor on its file.
    void cursorFollowsItsFile()
    {
        Window window;
        QVERIFY(QTest::qWaitForWindowActive(&window.widget));
        FileList *list = window.list;
        // The path is set from outside, with no key pressed, and the cursor must land on c.jpg's
        // row, 3. With a.jpg removed below, the same file moves up to row 2 and the cursor must
        // follow the file, not the number.
        list->setSelectedPaths({at("c.jpg")});
        QCOMPARE(list->cursorRow(), 3);
        QList<FileItem> fewer = rows();
        fewer.removeAt(1); // a.jpg went
        list->setFiles(fewer);
        QCOMPARE(list->cursorRow(), 2);
        QCOMPARE(list->table()->currentIndex().row(), 2);
        // A restart drops the cursor altogether; -1 stands for no cursor row.
        list->restart(SortColumn::name, SortDirection::ascending); // a navigation
        QCOMPARE(list->cursorRow(), -1);
    }

    // The thumbnail size follows the setting at once.
    void thumbnailScaleFollowsTheSetting()
    {
        Window window;
        QVERIFY(QTest::qWaitForWindowExposed(&window.widget));
        FileTableView *table = window.list->table();
        // The expected sizes grow with the scale: the row is 28 pixels a step plus 8, and the
        // column 40 a step. Scale 4 gives 112 + 8 and 160; scale 1 gives 36 and 40. No wait is
        // needed, as the change must be applied before setValue returns.
        thumbnailScaleNotifier().setValue(4);
        QCOMPARE(table->verticalHeader()->defaultSectionSize(), 112 + 8);
        QCOMPARE(table->horizontalHeader()->sectionSize(FileListModel::ThumbnailColumn), 160);
        QCOMPARE(window.list->model()->index(0, 0).data(FileListModel::ThumbnailSizeRole).toInt(),
                 112);
        thumbnailScaleNotifier().setValue(1);
        QCOMPARE(table->verticalHeader()->defaultSectionSize(), 36);
        QCOMPARE(table->horizontalHeader()->sectionSize(FileListModel::ThumbnailColumn), 40);

        // A list made later starts at the size that is set.
        thumbnailScaleNotifier().setValue(3);
        // Nothing changes the notifier after this list is made and the list is never shown, so the
        // size has to be picked up during construction: 3 steps of 28 plus 8.
        FileList later;
        QCOMPARE(later.table()->verticalHeader()->defaultSectionSize(), 84 + 8);
        // The value outlives this test, so it is set back to 1 for lists made afterwards.
        thumbnailScaleNotifier().setValue(1);
    }
};

} // namespace tarvik_tests::file_list_keyboard_test

// The class has Q_OBJECT inside a .cpp file, so the moc output included below must come after the
// class definition.
TARVIK_TEST_MAIN(tarvik_tests::file_list_keyboard_test::FileListKeyboardTest)
#include "file_list_keyboard_test.moc"
