#pragma once

#include "app/theme_palette.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QMainWindow;

namespace tarvik {

class AppShell;

// The application root: puts the shell into the host's window and keeps the
// whole program dressed in the theme that themeNotifier names, re-theming at
// once when the choice changes and, for "system", when the desktop switches
// between light and dark.
class TarvikApp : public QObject
{
    Q_OBJECT
public:
    using BrightnessSource = std::function<Brightness()>;

    // `platformBrightness` is asked whenever the desktop's appearance may have
    // changed; tests pass their own.
    explicit TarvikApp(QMainWindow *window, BrightnessSource platformBrightness = {});

    AppShell *shell() const { return m_shell; }
    const ThemePalette &appliedTheme() const { return m_applied; }

    // Re-reads the desktop's appearance and re-themes when "system" is chosen.
    void platformAppearanceChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyTheme();

    QPointer<QMainWindow> m_window;
    AppShell *m_shell = nullptr;
    BrightnessSource m_platformBrightness;
    Brightness m_lastBrightness = Brightness::light;
    ThemePalette m_applied;
    bool m_recheckQueued = false;
};

} // namespace tarvik
