/*
 * Builds the menu bar and keeps one replaceable widget below it. The constructor lays out the bar
 * and a placeholder and then creates the actions, so their accessors are valid as soon as it
 * returns. The Tarvik and Help items act from here, whereas Undo and Redo stay disabled until
 * bindUndo() ties them to a flow, and the other Edit actions have no effect until someone connects
 * to them. startUp does both, after it has put the home screen in with setHomeScreen().
 */
#include "app/app_shell.h"

#include "app/app_notifiers.h"
#include "screens/settings_state.h"
#include "screens/undo_flow.h"
#include "services/ai/api_key_service.h"
#include "services/platform/host_calls.h"
#include "services/platform/preferences_service.h"
#include "views/about_box.h"
#include "views/help_dialog.h"
#include "views/platform_words.h"
#include "views/settings_dialog.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>

namespace tarvik {

AppShell::AppShell(QWidget *parent) : QWidget(parent)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_menuBar = new QMenuBar(this);
    m_layout->setMenuBar(m_menuBar);
    m_content = new QWidget(this); // until the home screen is set
    m_layout->addWidget(m_content, 1);
    // Comes last because it adds its menus to m_menuBar, which must exist by then.
    buildMenus();
}

void AppShell::buildMenus()
{
    // "&" marks the letter that opens a menu with Alt; F10 opens the first one.
    QMenu *app = m_menuBar->addMenu(tr("&Tarvik"));

    QAction *about = app->addAction(tr("About Tarvik"), this, &AppShell::showAbout);
    // On macOS the role lets Qt move the item into the application menu; elsewhere it stays where
    // it was added.
    about->setMenuRole(QAction::AboutRole);

    QAction *settings = app->addAction(tr("Settings..."), this, &AppShell::showSettings);
    // Set by hand: QKeySequence::Preferences names no keys on most Linux desktops.
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    settings->setMenuRole(QAction::PreferencesRole);

    // The task that revealInFinder() returns is dropped on purpose: a QCoro task starts at once
    // and runs on without being awaited.
    QAction *reveal =
        app->addAction(PlatformWords::showInFileManager(), this, [] { revealInFinder(); });
    reveal->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));

    app->addSeparator();
    // closeAllWindows sends close events and stops at the first window that refuses, so a window
    // can still keep the program open.
    QAction *quit = app->addAction(tr("Quit"), qApp, &QApplication::closeAllWindows);
    // The platform's Quit keys; some platforms (offscreen, minimal desktops) name
    // none, and Ctrl+Q is what users expect there.
    const QList<QKeySequence> quitKeys = QKeySequence::keyBindings(QKeySequence::Quit);
    quit->setShortcuts(quitKeys.isEmpty() ? QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Q)}
                                          : quitKeys);
    quit->setMenuRole(QAction::QuitRole);

    // Kept in a member because bindUndo() hooks the moment this menu opens.
    m_editMenu = m_menuBar->addMenu(tr("&Edit"));
    m_undo = m_editMenu->addAction(tr("Undo"));
    m_undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    m_redo = m_editMenu->addAction(tr("Redo"));
    m_redo->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    m_undo->setEnabled(false); // until a step is known
    m_redo->setEnabled(false);
    m_editMenu->addSeparator();
    // The selected pictures, as the row menu turns them.
    m_rotateClockwise = m_editMenu->addAction(tr("Rotate Clockwise"));
    m_rotateClockwise->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    m_rotateCounterClockwise = m_editMenu->addAction(tr("Rotate Counter-Clockwise"));
    m_rotateCounterClockwise->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    m_rotateHalf = m_editMenu->addAction(tr("Rotate 180°"));
    m_editMenu->addSeparator();
    m_shiftDates = m_editMenu->addAction(tr("Shift Dates…"));
    m_placeFromTrack = m_editMenu->addAction(tr("Place from Track…"));
    m_folderMap = m_editMenu->addAction(tr("Folder Map"));
    m_folderMap->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M));

    QMenu *help = m_menuBar->addMenu(tr("&Help"));
    QAction *helpItem = help->addAction(tr("Tarvik Help"), this, &AppShell::showHelp);
    helpItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Slash));

    auto *menuKey = new QAction(this);
    menuKey->setShortcut(QKeySequence(Qt::Key_F10));
    menuKey->setShortcutContext(Qt::WindowShortcut);
    // The action belongs to no menu, so it must be added to the shell itself; a shortcut only
    // works for an action that some widget holds.
    addAction(menuKey);
    connect(menuKey, &QAction::triggered, this, [this] {
        const QList<QAction *> menus = m_menuBar->actions();
        if (!menus.isEmpty()) {
            m_menuBar->setActiveAction(menus.constFirst());
            m_menuBar->setFocus(Qt::ShortcutFocusReason);
        }
    });

    // Menu shortcuts fire while the key is held down, as the platform's own do.
    for (QAction *action : {about, settings, reveal, quit, helpItem})
        action->setAutoRepeat(true);
}

// Call this once, after construction. The connections end by themselves when the shell or the flow
// is destroyed, but a second call would add another set beside the first, and one Undo would then
// run twice.
void AppShell::bindUndo(UndoFlow *flow)
{
    const auto follow = [this, flow] {
        m_undo->setText(flow->undoText());
        m_undo->setEnabled(flow->canUndo());
        m_redo->setText(flow->redoText());
        m_redo->setEnabled(flow->canRedo());
    };
    connect(flow, &UndoFlow::changed, this, follow);
    connect(m_undo, &QAction::triggered, flow, [flow] { flow->undo(); });
    connect(m_redo, &QAction::triggered, flow, [flow] { flow->redo(); });
    // Another Tarvik (or tarvik-cli) may have changed the history meanwhile.
    connect(m_editMenu, &QMenu::aboutToShow, flow, [flow] { flow->refresh(); });
    // Shows the flow's present state right away instead of waiting for its first changed signal.
    follow();
    flow->refresh();
}

// `screen` must be a widget other than the one shown now, because the old one is deleted here.
// After replaceWidget() the layout no longer manages the old widget, but it is still a child of
// the shell and would linger without the delete.
void AppShell::setHomeScreen(QWidget *screen)
{
    screen->setParent(this);
    m_layout->replaceWidget(m_content, screen);
    delete m_content;
    m_content = screen;
}

void AppShell::showAbout()
{
    // open() returns at once, so the box has to live on the heap and delete itself when closed.
    // The same holds for the settings and help dialogs.
    auto *box = new AboutBox(window());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

QCoro::Task<> AppShell::revealInFinder()
{
    // A copy, not a reference: the current folder may change while the coroutine is suspended, and
    // this call must keep the path it began with.
    const std::optional<QString> path = currentPathNotifier().value();
    if (!path)
        co_return;
    QCoro::Task<ChannelReply> revealing = HostCalls::revealInFinder(*path);
    co_await revealing;
}

void AppShell::showSettings()
{
    // Each opening gets a fresh SettingsState on top of the same preferences service that startUp
    // loaded.
    auto *dialog = new SettingsDialog(new SettingsState(preferencesService(), apiKeyService()),
                                      window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void AppShell::showHelp()
{
    auto *dialog = new HelpDialog(window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

} // namespace tarvik
