#pragma once

#include "app/app_theme_mode.h"
#include "app/theme_palette.h"

#include <QCoreApplication>
#include <QMap>
#include <QString>

namespace tarvik {

// The program's six palettes and which one each theme choice shows.
class AppTheme
{
    Q_DECLARE_TR_FUNCTIONS(AppTheme)

public:
    // Each builds its palette afresh.
    static ThemePalette light();
    static ThemePalette dark();
    static ThemePalette midnight();
    static ThemePalette ocean();
    static ThemePalette warmth();
    static ThemePalette golden();

    // `system` follows the platform's brightness; every other choice ignores it.
    static ThemePalette getTheme(AppThemeMode mode, Brightness platformBrightness);

    // Display names, in the settings list's order.
    static QMap<AppThemeMode, QString> themeNames();
};

} // namespace tarvik
