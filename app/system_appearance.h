#pragma once

#include "app/theme_palette.h"

namespace tarvik {

// The desktop's light or dark appearance, as far as Qt 6.4 lets us see it: the
// platform theme's palette (its window colour against its text colour).
class SystemAppearance
{
public:
    static Brightness brightness();
    // Dark when the window colour is darker than the text drawn on it.
    static Brightness brightnessOf(const QPalette &palette);
};

} // namespace tarvik
