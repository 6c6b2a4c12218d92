#include "host/desktop/main_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>

namespace tarvik {

MainWindow::MainWindow(const QString &settingsFile, QWidget *parent)
    : QMainWindow(parent), m_settingsFile(settingsFile)
{
    setWindowTitle(QStringLiteral("Tarvik"));
    setMinimumSize(640, 420);
    if (!restoreFrame()) {
        // First launch: a comfortable size, centred on the primary screen.
        resize(1200, 800);
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            QRect frame(QPoint(), size().boundedTo(screen->availableSize()));
            frame.moveCenter(screen->availableGeometry().center());
            setGeometry(frame);
        }
    }
    // Quitting from the menu or the session closes windows too, but an explicit
    // quit while the window is hidden still leaves the frame where it was.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &MainWindow::saveFrame);
}

bool MainWindow::restoreFrame()
{
    QSettings settings(m_settingsFile, QSettings::IniFormat);
    const QByteArray saved = settings.value(QLatin1String(frameAutosaveName)).toByteArray();
    // restoreGeometry also brings a frame from a screen that is gone back onto one
    // that is there.
    return !saved.isEmpty() && restoreGeometry(saved);
}

void MainWindow::saveFrame() const
{
    QSettings settings(m_settingsFile, QSettings::IniFormat);
    settings.setValue(QLatin1String(frameAutosaveName), saveGeometry());
    settings.sync();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    saveFrame();
    QMainWindow::closeEvent(event);
}

} // namespace tarvik
