#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace tarvik {

// The seven theme choices, in the order the settings list shows them. The
// preference "app_theme" stores a value by its name().
enum class AppThemeMode { system, light, dark, midnight, ocean, warmth, golden };

namespace AppThemeModes {

QList<AppThemeMode> all();
QString name(AppThemeMode mode);              // "system", "light", ...
QString text(AppThemeMode mode);              // "AppThemeMode.system", ...
// Exact, case-sensitive match on name(); nullopt when no value has that name.
std::optional<AppThemeMode> fromName(const QString &name);

} // namespace AppThemeModes

} // namespace tarvik
