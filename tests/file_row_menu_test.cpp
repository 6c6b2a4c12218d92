/*
 * Drives a file row's context menu and its rename and trash dialogs as a user would, then checks
 * which handler ran and with what arguments. One FileRowMenu is built before the first test, with
 * handlers that mostly append to shared call lists, and those lists are emptied before each test.
 * Opening a menu or dialog blocks the caller until it closes, so a test first queues its input
 * with whenShown and only then opens it. In the opposite order nothing would ever answer the
 * popup. The recorded calls are compared after the blocking call has returned.
 */
#include "image_test_files.h"
#include "services/actions/file_operations.h"
#include "support/host_fixture.h"
#include "support/test_main.h"
#include "views/file_row_menu.h"
#include "views/rename_file_dialog.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace tarvik_tests::file_row_menu_test {

using namespace tarvik;

using ImageTestFiles::fileNamed;

namespace {

// Runs `act` on the modal dialog or popup that opens next, once it is shown.
void whenShown(std::function<void(QWidget *)> act)
{
    // The zero timer cannot fire until an event loop runs, and that loop is the one the menu or
    // dialog starts, so the caller must open it straight after this call. Anything `act` captures
    // by reference has to live until the opening call returns.
    QTimer::singleShot(0, [act = std::move(act)] {
        QWidget *shown = nullptr;
        // qWaitFor keeps processing events between polls, which lets the widget finish showing. It
        // gives up after 5 seconds.
        const bool opened = QTest::qWaitFor([&] {
            // A menu counts as a popup and a dialog as a modal widget, so both are tried; an open
            // popup takes precedence.
            shown = QApplication::activePopupWidget() ? QApplication::activePopupWidget()
                                                      : QApplication::activeModalWidget();
            return shown && shown->isVisible();
        }, 5000);
        // After a timeout `act` is skipped, because `shown` may be null or still hidden.
        if (opened)
            act(shown);
    });
}

// Compares the whole label, so a text with a mnemonic ampersand would not match its plain form.
// Returns null when no button matches.
QPushButton *buttonLabelled(QWidget *dialog, const QString &text)
{
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

} // namespace

// The menu and its view are shared by all tests and only m_calls is reset in between, so a test
// must not leave a popup or dialog open for the next one.
class FileRowMenuTest : public QObject
{
    Q_OBJECT

    struct Calls
    {
        // Each entry reads "old name -> new name", so one comparison checks both which file was
        // meant and what it is to be called.
        QStringList renames;
        QStringList deletes;
        QStringList shifts;
        // Holds the handler's flag as passed: true for clockwise, false for counter-clockwise.
        QList<bool> rotations;
    };

    // Passed to the menu as its view; the screen reader test searches this widget's accessible
    // children for the open popup.
    QWidget m_view;
    Calls m_calls;
    FileRowMenu *m_menu = nullptr;

    // Returns the text that was selected when the dialog opened. The result is the selection
    // rather than the whole field, so it also proves that the base name is preselected and typing
    // would replace it.
    QString typeInRenameDialog(const FileItem &item, const QString &text, bool pressEnter = true)
    {
        QString shownBase;
        whenShown([&](QWidget *dialog) {
            auto *field = dialog->findChild<QLineEdit *>();
            // Must be read before setText, which replaces the text and drops the selection.
            shownBase = field->selectedText();
            field->setText(text);
            if (pressEnter)
                QTest::keyClick(field, Qt::Key_Return);
            // With "   " typed, Return does not close the dialog. Cancel then ends it, since
            // otherwise showRenameDialog below would not return.
            if (dialog->isVisible()) // a blank name leaves it open
                buttonLabelled(dialog, "Cancel")->click();
        });
        m_menu->showRenameDialog(item);
        return shownBase;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Switched on before the menu exists, so standard paths looked up from here on are the
        // test locations and not the user's own.
        QStandardPaths::setTestModeEnabled(true);
        // Handlers are matched by position: rename, delete, rotate, copy, shift dates, and a last
        // one left empty. Delete, copy and shift dates take the same argument, so the compiler
        // would not notice if two of them were swapped.
        m_menu = new FileRowMenu(
            {[this](const FileItem &item, const QString &name) {
                 m_calls.renames.append(item.name() + " -> " + name);
             },
             [this](const FileItem &item) { m_calls.deletes.append(item.name()); },
             [this](const FileItem &, bool clockwise) { m_calls.rotations.append(clockwise); },
             // The home screen hands copies to the file operations; so does this test,
             // to see the file reach the clipboard.
             [](const FileItem &item) { FileOperations().copyToClipboard(item); },
             [this](const FileItem &item) { m_calls.shifts.append(item.name()); },
             {}},
            &m_view);
    }

    // Qt Test calls this before each data row as well as each plain test, so one row never sees
    // the calls of another.
    void init() { m_calls = {}; }

    void entries_data()
    {
        QTest::addColumn<FileItem>("item");
        QTest::addColumn<QStringList>("labels");
        // The comparison is by position, so these lists fix the order of the entries as well as
        // their presence.
        const QStringList all{"Copy", "Rename", "Title Case", "Rotate Clockwise",
                              "Rotate Counter-Clockwise", "Rotate 180°", "Shift Dates\u2026",
                              "Move to Trash"};
        const QStringList noRotation{"Copy", "Rename", "Title Case", "Shift Dates\u2026",
                                       "Move to Trash"};
        // The upper-case extension shows that the image check ignores case.
        QTest::newRow("jpeg") << fileNamed("a.JPG") << all;
        QTest::newRow("heic") << fileNamed("a.heic") << all;
        QTest::newRow("pdf") << fileNamed("a.pdf") << noRotation;
        QTest::newRow("folder") << fileNamed("Trip", true) << noRotation;
    }

    void entries()
    {
        QFETCH(FileItem, item);
        QFETCH(QStringList, labels);
        // The test owns the menu. Deleting a QObject also removes it from its parent, so this does
        // not clash with a parent that would delete its children.
        std::unique_ptr<QMenu> menu(FileRowMenu::buildMenu(item, &m_view));
        QStringList shown;
        for (const QAction *action : menu->actions())
            shown.append(action->text());
        QCOMPARE(shown, labels);
    }

    void choicesReachTheirHandlers_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("renames");
        QTest::addColumn<QList<bool>>("rotations");
        QTest::newRow("clockwise") << "Rotate Clockwise" << QStringList() << QList<bool>{true};
        QTest::newRow("counter-clockwise")
            << "Rotate Counter-Clockwise" << QStringList() << QList<bool>{false};
        // Title Case opens no dialog: the new name goes straight to the rename handler.
        QTest::newRow("title case") << "Title Case"
                                    << QStringList{"beach day.jpg -> Beach Day.jpg"}
                                    << QList<bool>();
    }

    // Through the real popup: opened at the pointer, an entry picked with the keyboard.
    void choicesReachTheirHandlers()
    {
        QFETCH(QString, label);
        QFETCH(QStringList, renames);
        QFETCH(QList<bool>, rotations);
        whenShown([label](QWidget *popup) {
            auto *menu = qobject_cast<QMenu *>(popup);
            for (QAction *action : menu->actions()) {
                // Only highlights the entry; the Return key sent after the loop is what triggers
                // it.
                if (action->text() == label)
                    menu->setActiveAction(action);
            }
            QTest::keyClick(menu, Qt::Key_Return);
        });
        m_menu->showContextMenu(fileNamed("beach day.jpg"), QPoint(100, 100));
        QCOMPARE(m_calls.renames, renames);
        QCOMPARE(m_calls.rotations, rotations);
        QVERIFY(m_calls.deletes.isEmpty());
    }

    // A screen reader finds the open menu under the list, reads its entries and
    // presses one: the choice is carried out as a click's would be.
    void screenReaderPressesAnEntry_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("renames");
        QTest::addColumn<QList<bool>>("rotations");
        QTest::newRow("title case") << "Title Case"
                                    << QStringList{"beach day.jpg -> Beach Day.jpg"}
                                    << QList<bool>();
        QTest::newRow("clockwise") << "Rotate Clockwise" << QStringList() << QList<bool>{true};
    }

    // Walks the accessibility tree from the view to the popup, collects the entry names and
    // presses the wanted one through its accessible action, with no key or mouse event involved.
    void screenReaderPressesAnEntry()
    {
        QFETCH(QString, label);
        QFETCH(QStringList, renames);
        QFETCH(QList<bool>, rotations);
        QStringList read;
        whenShown([&](QWidget *popup) {
            // A menu left open fails the checks below rather than hang.
            QTimer::singleShot(2000, popup, [popup] { popup->close(); });
            QAccessibleInterface *list = QAccessible::queryAccessibleInterface(&m_view);
            QAccessibleInterface *menu = nullptr;
            for (int i = 0; i < list->childCount(); ++i) {
                if (list->child(i)->role() == QAccessible::PopupMenu)
                    menu = list->child(i);
            }
            if (!menu)
                return;
            // A failing QCOMPARE here returns from the lambda only, not from the test. The failure
            // is still recorded, and the timer above closes the menu so that showContextMenu can
            // return.
            QCOMPARE(list->indexOfChild(menu), list->childCount() - 1);
            QCOMPARE(menu->text(QAccessible::Name), QString("File actions"));
            QAccessibleInterface *entry = nullptr;
            for (int i = 0; i < menu->childCount(); ++i) {
                read.append(menu->child(i)->text(QAccessible::Name));
                if (read.last() == label)
                    entry = menu->child(i);
            }
            if (entry)
                entry->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        });
        m_menu->showContextMenu(fileNamed("beach day.jpg"), QPoint(100, 100));
        QCOMPARE(read, (QStringList{"Copy", "Rename", "Title Case", "Rotate Clockwise",
                                    "Rotate Counter-Clockwise", "Rotate 180°", "Shift Dates\u2026",
                                    "Move to Trash"}));
        QCOMPARE(m_calls.renames, renames);
        QCOMPARE(m_calls.rotations, rotations);
        // Pressing an entry through accessibility must close the menu too, not merely run its
        // handler.
        QVERIFY(!QApplication::activePopupWidget());
    }

    void closingWithoutChoiceDoesNothing()
    {
        whenShown([](QWidget *popup) { QTest::keyClick(popup, Qt::Key_Escape); });
        m_menu->showContextMenu(fileNamed("a.jpg"), QPoint(100, 100));
        QVERIFY(m_calls.renames.isEmpty() && m_calls.deletes.isEmpty()
                && m_calls.rotations.isEmpty());
    }

    void titleCase_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("words") << "summer holiday in ROME.JPG" << "Summer Holiday In Rome.jpg";
        QTest::newRow("date prefix") << "2019-05-12 - beach day.jpg" << "2019-05-12 - Beach Day.jpg";
        // No space precedes "beach" here, so it gets its capital only because the date and hyphen
        // are recognised as a prefix. In "my_photo-set" below, a hyphen elsewhere starts no new
        // word.
        QTest::newRow("tight prefix") << "2019-05-12-beach day.jpg" << "2019-05-12-Beach Day.jpg";
        QTest::newRow("only spaces split") << "my_photo-set.png" << "My_photo-set.png";
        QTest::newRow("runs of spaces kept") << "two  spaces.txt" << "Two  Spaces.txt";
        QTest::newRow("edges kept") << " lead and trail .txt" << " Lead And Trail .txt";
        QTest::newRow("no extension") << "README" << "Readme";
        QTest::newRow("unchanged") << "Already Title.pdf" << "Already Title.pdf";
    }

    void titleCase()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QCOMPARE(FileRowMenu::titleCaseName(before), after);
        m_menu->applyTitleCase(fileNamed(before));
        // A name already in title case, such as "Already Title.pdf", must not reach the rename
        // handler at all.
        QCOMPARE(m_calls.renames,
                 before == after ? QStringList() : QStringList{before + " -> " + after});
    }

    void rename_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shownBase");
        QTest::addColumn<QStringList>("renames");
        QTest::newRow("new base, lower-case extension")
            << "IMG_0001.JPG" << "Beach" << "IMG_0001" << QStringList{"IMG_0001.JPG -> Beach.jpg"};
        // Typing the same base counts as no change, even though a real rename would also turn
        // ".JPG" into ".jpg".
        QTest::newRow("unchanged") << "IMG_0001.JPG" << "IMG_0001" << "IMG_0001" << QStringList();
        QTest::newRow("surrounding blanks trimmed")
            << "a.png" << "  b  " << "a" << QStringList{"a.png -> b.png"};
        // The field edits the base alone and the old extension is appended: "photo.png" plus
        // ".jpg" gives "photo.png.jpg".
        QTest::newRow("typed extension stays part of the base")
            << "x.jpg" << "photo.png" << "x" << QStringList{"x.jpg -> photo.png.jpg"};
        QTest::newRow("blank keeps the dialog open") << "x.jpg" << "   " << "x" << QStringList();
        QTest::newRow("no extension") << "README" << "NOTES" << "README"
                                      << QStringList{"README -> NOTES"};
    }

    void rename()
    {
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QFETCH(QString, shownBase);
        QFETCH(QStringList, renames);
        QCOMPARE(typeInRenameDialog(fileNamed(name), typed), shownBase);
        QCOMPARE(m_calls.renames, renames);
    }

    void renameCancelled()
    {
        whenShown([](QWidget *dialog) { buttonLabelled(dialog, "Cancel")->click(); });
        m_menu->showRenameDialog(fileNamed("a.jpg"));
        QVERIFY(m_calls.renames.isEmpty());
    }

    void renameDialogShowsTheExtensionApart()
    {
        // The dialog is built but never shown, so nothing blocks and whenShown is not needed.
        RenameFileDialog dialog("IMG_0001", ".jpg");
        QCOMPARE(dialog.windowTitle(), QString("Rename File"));
        QStringList texts;
        for (const QLabel *label : dialog.findChildren<QLabel *>())
            texts.append(label->text());
        QVERIFY(texts.contains("New name"));
        // The extension is a label beside the field, so it can be seen but not edited.
        QVERIFY(texts.contains(".jpg"));
        QCOMPARE(dialog.findChild<QLineEdit *>()->text(), QString("IMG_0001"));
    }

    // The folder is listed anew while a dialog is open: the row the menu was
    // opened on now holds another file, and the dialog still acts on its own.
    void dialogConfirmedAfterTheListChanged_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::newRow("rename") << "rename";
        QTest::newRow("move to trash") << "delete";
    }

    void dialogConfirmedAfterTheListChanged()
    {
        QFETCH(QString, dialog);
        QList<FileItem> rows{fileNamed("a.jpg")};
        whenShown([&](QWidget *shown) {
            // In place, as a model's row is: the reference now shows the new file.
            rows[0] = fileNamed("other.jpg");
            if (dialog == QLatin1String("rename")) {
                shown->findChild<QLineEdit *>()->setText("b");
                buttonLabelled(shown, "Rename")->click();
            } else {
                buttonLabelled(shown, "Move to Trash")->click();
            }
        });
        // Passes a reference into `rows`, whose element the lambda overwrites while the dialog is
        // open. The checks expect "a.jpg", which holds only if the item is copied before the
        // dialog opens.
        m_menu->perform(rows.front(), dialog);
        if (dialog == QLatin1String("rename"))
            QCOMPARE(m_calls.renames, QStringList{"a.jpg -> b.jpg"});
        else
            QCOMPARE(m_calls.deletes, QStringList{"a.jpg"});
    }

    void confirmDelete_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("deletes");
        QTest::newRow("confirmed") << "Move to Trash" << QStringList{"Trip"};
        QTest::newRow("cancelled") << "Cancel" << QStringList();
    }

    void confirmDelete()
    {
        QFETCH(QString, button);
        QFETCH(QStringList, deletes);
        QString text;
        whenShown([&](QWidget *dialog) {
            // Read before the click, because the message box may be gone once a button has closed
            // it.
            text = static_cast<QMessageBox *>(dialog)->text();
            buttonLabelled(dialog, button)->click();
        });
        m_menu->confirmDelete(fileNamed("Trip", true));
        QCOMPARE(text, QString("Move \"Trip\" to the Trash?"));
        QCOMPARE(m_calls.deletes, deletes);
    }

    void copyPutsTheFileOnTheClipboard()
    {
        HostFixture host;
        QTemporaryDir dir;
        // A real file is needed, as the clipboard is expected to carry its local URL.
        const QString path = FixtureFiles::makePng(dir.path(), "c.png", {4, 4}, Qt::red);
        // Cleared first, so that a URL left from earlier cannot satisfy the check.
        QApplication::clipboard()->clear();
        m_menu->copyToClipboard(FixtureFiles::itemAt(path));
        // Polls because the file may reach the clipboard after copyToClipboard has returned;
        // mimeData is tested for null before its URLs are read.
        QTRY_VERIFY(QApplication::clipboard()->mimeData()
                    && QApplication::clipboard()->mimeData()->urls()
                        == QList<QUrl>{QUrl::fromLocalFile(path)});
    }
};

} // namespace tarvik_tests::file_row_menu_test

// The .moc include that follows is required because the Q_OBJECT class is defined in a source file
// and not in a header.
TARVIK_TEST_MAIN(tarvik_tests::file_row_menu_test::FileRowMenuTest)
#include "file_row_menu_test.moc"
