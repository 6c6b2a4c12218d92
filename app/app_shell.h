#pragma once

#include <QCoroTask>
#include <QWidget>

class QAction;
class QMenu;
class QMenuBar;
class QVBoxLayout;

namespace tarvik {

class UndoFlow;

// The menu bar around the home screen. The shell holds no state of its own: Show in
// File Manager reads currentPathNotifier when it is chosen.
class AppShell : public QWidget
{
    Q_OBJECT
public:
    explicit AppShell(QWidget *parent = nullptr);

    QMenuBar *menuBar() const { return m_menuBar; }

    // Puts the program's one screen below the menu bar; the shell takes ownership
    // and replaces whatever was shown there before (at first an empty area).
    void setHomeScreen(QWidget *screen);
    QWidget *homeScreen() const { return m_content; }

    void showAbout();
    // The settings window, modal; every change in it is stored at once.
    void showSettings();
    // Opens the current folder in the file manager; does nothing while no folder
    // has been listed. A failure is not reported: the user sees no window open.
    static QCoro::Task<> revealInFinder();
    void showHelp();

    // Edit ▸ Undo and Redo follow `flow`: its step names, enabled when it can.
    void bindUndo(UndoFlow *flow);
    QAction *undoAction() const { return m_undo; }
    QAction *redoAction() const { return m_redo; }
    // Edit ▸ Shift Dates…, for the home screen to act on its selection.
    QAction *shiftDatesAction() const { return m_shiftDates; }
    QAction *rotateClockwiseAction() const { return m_rotateClockwise; }
    QAction *rotateCounterClockwiseAction() const { return m_rotateCounterClockwise; }
    QAction *rotateHalfAction() const { return m_rotateHalf; }
    // Edit ▸ Place from Track…, likewise.
    QAction *placeFromTrackAction() const { return m_placeFromTrack; }
    // Edit ▸ Folder Map, likewise.
    QAction *folderMapAction() const { return m_folderMap; }

private:
    void buildMenus();

    QMenuBar *m_menuBar = nullptr;
    QVBoxLayout *m_layout = nullptr;
    QWidget *m_content = nullptr;
    QMenu *m_editMenu = nullptr;
    QAction *m_undo = nullptr;
    QAction *m_redo = nullptr;
    QAction *m_shiftDates = nullptr;
    QAction *m_rotateClockwise = nullptr;
    QAction *m_rotateCounterClockwise = nullptr;
    QAction *m_rotateHalf = nullptr;
    QAction *m_placeFromTrack = nullptr;
    QAction *m_folderMap = nullptr;
};

} // namespace tarvik
