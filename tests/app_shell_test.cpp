/*
 * Drives the application shell through its menus, shortcuts and dialogs in a real, active window
 * and checks what comes out at the far end: the undo journal, the platform channel, a modal dialog
 * or the window itself. A new window and shell are built for each test, while the recording
 * transport, the channel singleton and the current-path notifier outlive it and are reset in
 * cleanup. Most shortcuts are pressed on the window rather than triggered on the action, which
 * also proves that they are bound. Replies and dialogs come through the event loop, so results are
 * polled instead of read at once.
 */
#include "app/app_notifiers.h"
#include "app/app_shell.h"
#include "host/file_services.h"
#include "screens/home_state.h"
#include "screens/undo_flow.h"
#include "screens/user_prompts.h"
#include "services/writes/journal_step_recorder.h"
#include "services/writes/journal_step_scope.h"
#include "support/fixture_files.h"
#include "services/platform/channel_transport.h"
#include "services/platform/native_channel.h"
#include "support/test_main.h"
#include "views/about_box.h"
#include "views/help_dialog.h"
#include "views/licences_dialog.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace tarvik_tests::app_shell_test {

using namespace tarvik;

namespace {

// Records the channel calls and answers each with an error, as a host that
// cannot open the folder would.
class RecordingTransport : public ChannelTransport
{
public:
    // The call is logged before the answer is queued, so a test sees it even if the reply has not
    // run yet. Queuing means the handler never runs inside send, and the lambda takes its own copy
    // of it because the reference may be gone by then.
    void send(const QString &method, const QVariant &argument, ReplyHandler onReply) override
    {
        calls.append({method, argument});
        QMetaObject::invokeMethod(
            qApp,
            [onReply] { onReply(ChannelReply::error(QStringLiteral("REVEAL_ERROR"), QStringLiteral("gone"))); },
            Qt::QueuedConnection);
    }
    QList<QPair<QString, QVariant>> calls;
};

// Keeps what the undo flow tells the user; it asks nothing.
class NoticePrompts : public UserPrompts
{
public:
    void notify(const QString &text, Notice) override { notices.append(text); }
    QCoro::Task<bool> confirmDateAssignment(const QList<DateSyncPreview> &) override
    {
        // Answers no without suspending, so a caller that did ask would go on at once as if the
        // user had declined.
        co_return false;
    }
    QCoro::Task<bool> confirmFileDateCopy(const FileDateCopyPlan &) override { co_return false; }
    QCoro::Task<bool> confirmLocationAssignment(const LocationBucket &,
                                                const QList<LocationSyncPreview> &) override
    {
        co_return false;
    }
    std::unique_ptr<BatchProgress> dateProgress(const DateBucket &, int) override { return {}; }
    std::unique_ptr<BatchProgress> exifProgress(int) override { return {}; }

    QStringList notices;
};

// Finds an action by its menu's title and its own text, or returns null. The mnemonic mark is
// removed from the title only, so "Edit" matches "&Edit", while the item must match exactly as it
// stands. Entries on the bar that open no menu are passed over.
QAction *findItem(QMenuBar *bar, const QString &menu, const QString &item)
{
    for (QAction *menuAction : bar->actions()) {
        if (QString(menuAction->text()).remove(QLatin1Char('&')) != menu || !menuAction->menu())
            continue;
        for (QAction *action : menuAction->menu()->actions()) {
            if (action->text() == item)
                return action;
        }
    }
    return nullptr;
}

// Waits for a modal dialog and casts it. A timeout and a modal of another type both give null, so
// one QVERIFY on the result covers the two cases.
template<typename Dialog>
Dialog *openDialog()
{
    QWidget *modal = nullptr;
    // The predicate stores the widget as it tests it, so the one that ended the wait is the one
    // cast below.
    if (!QTest::qWaitFor([&] { return (modal = QApplication::activeModalWidget()) != nullptr; }))
        return nullptr;
    return qobject_cast<Dialog *>(modal);
}

// Searches all descendants, not just direct children, since buttons often sit inside a button box.
// The first exact match wins; null if there is none.
QPushButton *button(QWidget *dialog, const QString &text)
{
    for (QPushButton *b : dialog->findChildren<QPushButton *>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

} // namespace

class AppShellTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // Has no parent, so cleanup deletes it. Making the shell the central widget hands it to
        // the window, and the shell needs no delete of its own.
        m_window = new QMainWindow;
        m_shell = new AppShell(m_window);
        m_window->setCentralWidget(m_shell);
        m_window->resize(600, 400);
        m_window->show();
        // Shortcuts fire only in the active window; without this wait the key clicks below could
        // be lost.
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        NativeChannel::instance().install(&m_transport);
    }

    void cleanup()
    {
        // aboutListsTheLicences ends with two dialogs open, and a failed check may leave others.
        // Deleting the active modal brings the one beneath it forward, so the loop ends once none
        // is left.
        while (QWidget *modal = QApplication::activeModalWidget())
            delete modal;
        delete m_window;
        // Detaches the fixture's transport from the singleton, which would otherwise keep pointing
        // at it after the fixture is destroyed.
        NativeChannel::instance().install(nullptr);
        m_transport.calls.clear();
        // A folder left here would carry over and break the test that expects none to be open.
        currentPathNotifier().setValue(std::nullopt);
    }

    void menusInOrder()
    {
        QStringList menus;
        for (QAction *a : m_shell->menuBar()->actions())
            menus << a->text();
        // Each opens with Alt and its underlined letter.
        QCOMPARE(menus, QStringList({"&Tarvik", "&Edit", "&Help"}));
        // Separators are left out, so the check fixes the order of the named items but not their
        // grouping.
        QStringList items;
        for (QAction *a : m_shell->menuBar()->actions().constFirst()->menu()->actions()) {
            if (!a->isSeparator())
                items << a->text();
        }
        QCOMPARE(items, QStringList({"About Tarvik", "Settings...", "Show in File Manager", "Quit"}));
    }

    // Qt Test pairs this with the slot of the same name and runs that once per row, each time with
    // a new shell. An empty QKeySequence states that the item must have no shortcut. Undo and Redo
    // are looked up by their bare texts, which they carry while no undo flow is bound.
    void itemsCarryTheirShortcuts_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::newRow("about") << "Tarvik" << "About Tarvik" << QKeySequence();
        QTest::newRow("settings") << "Tarvik" << "Settings..." << QKeySequence("Ctrl+,");
        QTest::newRow("show in file manager") << "Tarvik" << "Show in File Manager" << QKeySequence("Ctrl+Shift+R");
        QTest::newRow("quit") << "Tarvik" << "Quit" << QKeySequence("Ctrl+Q");
        QTest::newRow("help") << "Help" << "Tarvik Help" << QKeySequence("Ctrl+/");
        QTest::newRow("undo") << "Edit" << "Undo" << QKeySequence("Ctrl+Z");
        QTest::newRow("redo") << "Edit" << "Redo" << QKeySequence("Ctrl+Shift+Z");
        QTest::newRow("rotate clockwise") << "Edit" << "Rotate Clockwise" << QKeySequence("Ctrl+R");
        QTest::newRow("rotate counter-clockwise")
            << "Edit" << "Rotate Counter-Clockwise" << QKeySequence("Ctrl+L");
        QTest::newRow("rotate 180°") << "Edit" << "Rotate 180°" << QKeySequence();
    }

    // The Edit menu names the step an undo or redo would take and takes it.
    void editMenuFollowsTheJournal()
    {
        QTemporaryDir data;
        QTemporaryDir folder;
        JournalStepRecorder::instance().open(data.filePath(QStringLiteral("undo")));
        const QStringList names{QStringLiteral("a.jpg"), QStringLiteral("b.jpg")};
        {
            // Both renames use this scope's handle, so they form one step and a single undo takes
            // both back. The block closes the scope before the flow is built on the journal.
            const JournalStepScope step(QStringLiteral("Apply Date to 2 files"));
            for (const QString &name : names) {
                // Each file holds its own name, so reading "a.jpg" back from a.jpg after the undo
                // proves that the two were not swapped.
                QVERIFY(FixtureFiles::write(folder.filePath(name), name.toUtf8()));
                QVERIFY(FileServices()
                            .renameFile(step.handle(), folder.filePath(name), folder.filePath(QStringLiteral("2011 - ") + name))
                            .isSuccess());
            }
        }
        HomeState state;
        NoticePrompts prompts;
        UndoFlow flow(state, prompts, JournalStepRecorder::instance().journal());
        m_shell->bindUndo(&flow);
        QAction *undo = m_shell->undoAction();
        QAction *redo = m_shell->redoAction();
        // The text is filled in after binding, through the event loop, so it is polled. Once it
        // shows, the enabled states can be read directly.
        QTRY_COMPARE(undo->text(), QStringLiteral("Undo Apply Date to 2 files"));
        QVERIFY(undo->isEnabled());
        QVERIFY(!redo->isEnabled());

        QTest::keyClick(m_window, Qt::Key_Z, Qt::ControlModifier);
        QTRY_COMPARE(prompts.notices, QStringList{QStringLiteral("Undone: Apply Date to 2 files")});
        QTRY_COMPARE(redo->text(), QStringLiteral("Redo Apply Date to 2 files"));
        // The journal held one step, so after undoing it nothing is left: the text falls back to
        // the bare word and the item is disabled.
        QCOMPARE(undo->text(), QStringLiteral("Undo"));
        QVERIFY(!undo->isEnabled());
        for (const QString &name : names)
            QCOMPARE(FixtureFiles::read(folder.filePath(name)), name.toUtf8());

        redo->trigger();
        // The count is awaited first, or last() could still return the notice of the undo.
        QTRY_COMPARE(prompts.notices.size(), 2);
        QCOMPARE(prompts.notices.last(), QStringLiteral("Redone: Apply Date to 2 files"));
        QVERIFY(QFileInfo::exists(folder.filePath(QStringLiteral("2011 - a.jpg"))));
        QTRY_COMPARE(undo->text(), QStringLiteral("Undo Apply Date to 2 files"));
        // The recorder is a singleton and outlives this test, so it is moved off the temporary
        // directory before that is deleted.
        JournalStepRecorder::instance().open(QString());
    }

    void itemsCarryTheirShortcuts()
    {
        QFETCH(QString, menu);
        QFETCH(QString, item);
        QFETCH(QKeySequence, shortcut);
        QAction *action = findItem(m_shell->menuBar(), menu, item);
        QVERIFY(action);
        QCOMPARE(action->shortcut(), shortcut);
        // Holding the keys down must repeat the action, also for items without a shortcut.
        QVERIFY(action->autoRepeat());
    }

    void revealDoesNothingBeforeAFolderIsOpen()
    {
        QTest::keyClick(m_window, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
        // An absence cannot be polled for, so a call still on its way gets a short time to arrive
        // before the list is found empty.
        QTest::qWait(20);
        QVERIFY(m_transport.calls.isEmpty());
    }

    void revealOpensTheLastFolderListed()
    {
        // Spaces and a letter outside ASCII show that the path reaches the host unescaped and not
        // as a URL.
        const QString folder = QStringLiteral("/home/me/Pictures/2011 - Ålesund");
        currentPathNotifier().setValue(folder);
        QTest::keyClick(m_window, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_COMPARE(m_transport.calls.size(), 1);
        QCOMPARE(m_transport.calls[0].first, QStringLiteral("revealInFinder"));
        QCOMPARE(m_transport.calls[0].second, QVariant(folder)); // a plain text
        // The host's error is not reported: nothing pops up.
        QTest::qWait(20);
        QVERIFY(!QApplication::activeModalWidget());
    }

    void helpShowsItsTexts()
    {
        QTest::keyClick(m_window, Qt::Key_Slash, Qt::ControlModifier);
        auto *dialog = openDialog<HelpDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Tarvik Help"));
        QCOMPARE(dialog->width(), 520);

        QFile file(QStringLiteral(TARVIK_TEST_DATA "/help_texts.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file has one label text per line. Blank lines are dropped here, and labels without
        // text, such as one showing only an icon, are dropped below, so both lists line up in
        // order.
        QStringList expected = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        expected.removeAll(QString());
        expected.prepend(QStringLiteral("Tarvik Help")); // the title beside the icon
        QStringList shown;
        for (QLabel *label : dialog->findChildren<QLabel *>()) {
            if (!label->text().isEmpty())
                shown << label->text();
        }
        QCOMPARE(shown, expected);

        QPushButton *close = button(dialog, QStringLiteral("Close"));
        QVERIFY(close);
        QCOMPARE(dialog->findChildren<QPushButton *>().size(), 1);
        close->click();
        QTRY_VERIFY(!QApplication::activeModalWidget());
    }

    void aboutListsTheLicences()
    {
        QAction *about = findItem(m_shell->menuBar(), QStringLiteral("Tarvik"),
                                  QStringLiteral("About Tarvik"));
        about->trigger();
        auto *box = openDialog<AboutBox>();
        QVERIFY(box);
        QPushButton *licences = button(box, QStringLiteral("View Licences"));
        QVERIFY(licences);
        QVERIFY(button(box, QStringLiteral("Close")));
        licences->click();
        // The About box is still the active modal right after the click, so the wait is for the
        // type. openDialog would stop at the About box and return null.
        QTRY_VERIFY(qobject_cast<LicencesDialog *>(QApplication::activeModalWidget()));
        auto *list = QApplication::activeModalWidget()->findChild<QTreeWidget *>();
        QVERIFY(list);
        QMap<QString, QString> shown;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            // Keeps what stands before the first space, so anything after the name, such as a
            // version, is not checked. Rows with the same first word would fall together in the
            // map, and the order of the rows does not matter.
            const QString component = list->topLevelItem(i)->text(0).section(QLatin1Char(' '), 0, 0);
            shown.insert(component, list->topLevelItem(i)->text(1));
        }
        const QMap<QString, QString> expected{
            {"Tarvik", "GPL-3.0-or-later"}, {"Qt", "LGPL-3.0"},        {"QCoro", "MIT"},
            {"exiv2", "GPL-2.0-or-later"},  {"libheif", "LGPL-3.0"},   {"Poppler", "GPL-2.0-or-later"},
            {"QtKeychain", "BSD-3-Clause"}, {"nlohmann/json", "MIT"}};
        QCOMPARE(shown, expected);
    }

    void quitClosesTheWindow()
    {
        QTest::keyClick(m_window, Qt::Key_Q, Qt::ControlModifier);
        // Quitting only has to hide the window; the object must survive for cleanup to delete.
        QTRY_VERIFY(!m_window->isVisible());
    }

    void homeScreenTakesTheCentralArea()
    {
        auto *screen = new QLabel(QStringLiteral("home"));
        m_shell->setHomeScreen(screen);
        QCOMPARE(m_shell->homeScreen(), screen);
        QCOMPARE(screen->parentWidget(), m_shell);
        QTRY_VERIFY(screen->isVisible());
        // The window is 400 high, so more than 300 means that the screen fills what the menu bar
        // leaves rather than keeping a label's natural height.
        QVERIFY(screen->height() > 300);
    }

private:
    QMainWindow *m_window = nullptr;
    AppShell *m_shell = nullptr;
    RecordingTransport m_transport;
};

} // namespace tarvik_tests::app_shell_test

TARVIK_TEST_MAIN(tarvik_tests::app_shell_test::AppShellTest)
#include "app_shell_test.moc"
