#include "app/system_appearance.h"

#include <QApplication>

namespace tarvik {

Brightness SystemAppearance::brightness()
{
    // Once the program has set its own palette, QApplication::palette() answers
    // with that; an empty palette resolves entirely against the platform's, so
    // swap it in for a moment to look underneath, then put ours back.
    if (!QCoreApplication::testAttribute(Qt::AA_SetPalette))
        return brightnessOf(QApplication::palette());
    const QPalette applied = QApplication::palette();
    QApplication::setPalette(QPalette());
    const Brightness platform = brightnessOf(QApplication::palette());
    QApplication::setPalette(applied);
    return platform;
}

Brightness SystemAppearance::brightnessOf(const QPalette &palette)
{
    const int window = palette.color(QPalette::Active, QPalette::Window).lightness();
    const int text = palette.color(QPalette::Active, QPalette::WindowText).lightness();
    return window < text ? Brightness::dark : Brightness::light;
}

} // namespace tarvik
