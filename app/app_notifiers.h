#pragma once

#include "app/app_theme_mode.h"
#include "app/observable_value.h"

#include <QString>

#include <optional>

namespace tarvik {

// The observable values the whole program shares, one of each per process.

// The theme choice; start-up sets it from "app_theme", the settings dialog changes it.
ObservableValue<AppThemeMode> &themeNotifier();
// The thumbnail size step, 1 to 4 as stored (not range-checked).
ObservableValue<qint64> &thumbnailScaleNotifier();
// The folder that listed successfully last; absent until one has.
ObservableValue<std::optional<QString>> &currentPathNotifier();

} // namespace tarvik
