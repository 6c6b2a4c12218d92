#pragma once

#include <QIcon>
#include <QPalette>

namespace tarvik {

// The toolbar's icons, drawn rather than taken from a theme so that they exist on
// every desktop (and on a bare X server).
namespace ToolbarIcons {

enum Kind { Up, OpenFolder, Calendar, CalendarFilled, Pin, PinFilled, Sparkles, Refresh };

QIcon icon(Kind kind, const QPalette &palette);

} // namespace ToolbarIcons

} // namespace tarvik
