#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

#include <optional>

namespace tarvik {

enum class Brightness { light, dark };

// One complete colour theme: the colours the table of themes gives, and the
// two forms Qt takes them in (a QPalette and an application style sheet).
struct ThemePalette
{
    QString name;
    Brightness brightness = Brightness::light;
    QColor primary; // also the seed colour
    QColor onPrimary;
    QColor primaryContainer;
    QColor secondary;
    QColor tertiary;
    QColor surface; // also the window background
    QColor onSurface;
    QColor surfaceContainerLow; // also the top bar
    QColor border;              // also the dividers
    std::optional<QColor> cardFill; // nullopt: the style's default
    QColor fieldFill;

    // Set only where a theme departs from what the colours above imply.
    std::optional<QColor> focusedFieldBorder; // drawn 2 pixels wide
    std::optional<QColor> filledButtonBackground;
    std::optional<QColor> filledButtonForeground;
    std::optional<QColor> textButtonForeground;
    std::optional<QColor> switchThumbSelected;
    std::optional<QColor> switchTrackSelected;

    QColor seed() const { return primary; }
    QColor windowBackground() const { return surface; }
    QColor topBar() const { return surfaceContainerLow; }
    QColor divider() const { return border; }
    // Secondary text (captions, footers): the on-surface colour, subdued.
    QColor mutedOnSurface() const;

    QPalette toQPalette() const;
    // Shapes and colours a palette cannot carry: corner radii, borders, fills.
    // Widgets opt in to the card look with the dynamic property card=true, to the
    // filled-button look with filled=true and to the switch look with switch=true.
    QString styleSheet() const;
    // No font here: Qt's default application font already is the desktop's
    // user-interface font, and leaving it unset lets it follow the desktop.
};

} // namespace tarvik
