#include "app/tarvik_app.h"

#include "app/app_notifiers.h"
#include "app/app_shell.h"
#include "app/app_theme.h"
#include "app/system_appearance.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QMainWindow>
#include <QTimer>
#include <QWindow>

namespace tarvik {

TarvikApp::TarvikApp(QMainWindow *window, BrightnessSource platformBrightness)
    : QObject(window),
      m_window(window),
      m_platformBrightness(platformBrightness ? std::move(platformBrightness)
                                              : BrightnessSource(&SystemAppearance::brightness))
{
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/tarvik.svg")));
    window->setWindowTitle(QStringLiteral("Tarvik"));
    m_shell = new AppShell(window);
    window->setCentralWidget(m_shell);

    m_lastBrightness = m_platformBrightness();
    applyTheme();
    themeNotifier().addListener(this, [this](AppThemeMode) { applyTheme(); });
    // The platform announces a new desktop theme (and with it a new palette) with
    // ThemeChange events to every window; an application-wide filter sees them.
    qApp->installEventFilter(this);
}

void TarvikApp::applyTheme()
{
    // Every choice but "system" is pinned: the same palette whatever the desktop shows.
    m_applied = AppTheme::getTheme(themeNotifier().value(), m_lastBrightness);
    QApplication::setPalette(m_applied.toQPalette());
    qApp->setStyleSheet(m_applied.styleSheet());
}

void TarvikApp::platformAppearanceChanged()
{
    m_recheckQueued = false;
    const Brightness now = m_platformBrightness();
    if (now == m_lastBrightness)
        return;
    m_lastBrightness = now;
    if (themeNotifier().value() == AppThemeMode::system)
        applyTheme();
}

bool TarvikApp::eventFilter(QObject *watched, QEvent *event)
{
    // One ThemeChange reaches each window; look once, after they are all delivered.
    if (event->type() == QEvent::ThemeChange && watched->isWindowType() && !m_recheckQueued) {
        m_recheckQueued = true;
        QTimer::singleShot(0, this, &TarvikApp::platformAppearanceChanged);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tarvik
