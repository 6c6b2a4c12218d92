/*
 * Converts theme choices to and from text, with name() as the single table that text() and
 * fromName() build on.
 */
#include "app/app_theme_mode.h"

namespace tarvik {

// A choice missing from this list is never found by fromName(), so startUp would read its stored
// name as system.
QList<AppThemeMode> AppThemeModes::all()
{
    return {AppThemeMode::system, AppThemeMode::light,  AppThemeMode::dark,
            AppThemeMode::midnight, AppThemeMode::ocean, AppThemeMode::warmth,
            AppThemeMode::golden};
}

QString AppThemeModes::name(AppThemeMode mode)
{
    switch (mode) {
    case AppThemeMode::system: return QStringLiteral("system");
    case AppThemeMode::light: return QStringLiteral("light");
    case AppThemeMode::dark: return QStringLiteral("dark");
    case AppThemeMode::midnight: return QStringLiteral("midnight");
    case AppThemeMode::ocean: return QStringLiteral("ocean");
    case AppThemeMode::warmth: return QStringLiteral("warmth");
    case AppThemeMode::golden: return QStringLiteral("golden");
    }
    // Reached only for a value outside the enum.
    return QStringLiteral("system");
}

QString AppThemeModes::text(AppThemeMode mode)
{
    return QStringLiteral("AppThemeMode.") + name(mode);
}

std::optional<AppThemeMode> AppThemeModes::fromName(const QString &name)
{
    for (AppThemeMode mode : all()) {
        // Qualified because the parameter `name` hides the function of that name.
        if (AppThemeModes::name(mode) == name)
            return mode;
    }
    return std::nullopt;
}

} // namespace tarvik
