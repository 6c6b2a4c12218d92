/*
 * Translates a theme's colours into the two forms Qt takes: a QPalette for what the style draws
 * itself, and a style sheet for borders, rounding and button kinds. TarvikApp applies both
 * together, so a colour that appears in both should come from the same field. Colours a theme
 * leaves unset either fall back to a shared one or drop their rule from the sheet.
 */
#include "app/theme_palette.h"

namespace tarvik {

namespace {

// Opaque colours become #rrggbb, a form that carries no alpha, so others are written as rgba()
// with alpha from 0 to 255. The light theme's disabled text, for instance, comes out as rgba(30,
// 30, 46, 97).
QString css(const QColor &color)
{
    if (color.alpha() == 255)
        return color.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

QColor withAlpha(QColor color, int alpha)
{
    color.setAlpha(alpha);
    return color;
}

} // namespace

QColor ThemePalette::mutedOnSurface() const
{
    // 0x99 is 153 of 255, so the text keeps 60 percent of its opacity and lets the background tint
    // it.
    return withAlpha(onSurface, 0x99);
}

QPalette ThemePalette::toQPalette() const
{
    QPalette p;
    // All three groups first get the same colours, so an inactive window looks like an active one.
    // The disabled exceptions come after the loop, because the loop would overwrite them.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Window, surface);
        p.setColor(group, QPalette::WindowText, onSurface);
        // Views and lists take the plain surface colour here; text fields get fieldFill from the
        // style sheet instead.
        p.setColor(group, QPalette::Base, surface);
        p.setColor(group, QPalette::AlternateBase, surfaceContainerLow);
        p.setColor(group, QPalette::Text, onSurface);
        p.setColor(group, QPalette::Button, surfaceContainerLow);
        p.setColor(group, QPalette::ButtonText, onSurface);
        p.setColor(group, QPalette::BrightText, onPrimary);
        p.setColor(group, QPalette::Highlight, primary);
        p.setColor(group, QPalette::HighlightedText, onPrimary);
        p.setColor(group, QPalette::Link, primary);
        p.setColor(group, QPalette::LinkVisited, tertiary);
        p.setColor(group, QPalette::ToolTipBase, surfaceContainerLow);
        p.setColor(group, QPalette::ToolTipText, onSurface);
        p.setColor(group, QPalette::PlaceholderText, mutedOnSurface());
        // The 3D shades the style draws frames with, kept close to the border colour.
        const bool dark = brightness == Brightness::dark;
        // The factors are percentages of the colour's HSV value. The dark theme's border has a
        // value of 74, so lighter(130) gives about 96 and darker(130) about 57. Light themes use
        // plain white for the lightest edge instead.
        p.setColor(group, QPalette::Light, dark ? border.lighter(130) : QColor(Qt::white));
        p.setColor(group, QPalette::Midlight, dark ? border.lighter(115) : surfaceContainerLow);
        p.setColor(group, QPalette::Mid, border);
        p.setColor(group, QPalette::Dark, dark ? border.darker(130) : border.darker(115));
        p.setColor(group, QPalette::Shadow, dark ? QColor(Qt::black) : border.darker(160));
    }
    // 0x61 is 97 of 255, about 38 percent opacity. styleSheet() uses the same figure, so disabled
    // text matches whichever of the two draws it.
    const QColor disabledText = withAlpha(onSurface, 0x61);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledText);
    // Selections in a disabled widget lose the accent colour and show in the border colour.
    p.setColor(QPalette::Disabled, QPalette::Highlight, border);
    return p;
}

QString ThemePalette::styleSheet() const
{
    // Only golden sets these three, so in the other themes filled buttons use primary with
    // onPrimary, and text buttons use primary.
    const QString filledBg = css(filledButtonBackground.value_or(primary));
    const QString filledFg = css(filledButtonForeground.value_or(onPrimary));
    const QString textFg = css(textButtonForeground.value_or(primary));
    const QString disabled = css(withAlpha(onSurface, 0x61));

    // The markers follow the order of the arguments below: %4 is the field fill, %9 the filled
    // button's background and %11 the text button's colour. A new colour therefore goes at the
    // end, or the later markers must be renumbered. frameShape 4 and 5 are QFrame's HLine and
    // VLine, drawn as lines one pixel thick. Selectors such as card and filled match widget
    // properties, so a widget opts in by setting the property.
    QString sheet = QStringLiteral(R"(
QMainWindow, QDialog { background-color: %1; }
QMenuBar, QToolBar { background-color: %2; border: none; }
QFrame[frameShape="4"] { border: none; background-color: %3; min-height: 1px; max-height: 1px; }
QFrame[frameShape="5"] { border: none; background-color: %3; min-width: 1px; max-width: 1px; }
QSplitter::handle { background-color: %3; }
QFrame[card="true"] { border: 1px solid %3; border-radius: 12px; }
QLineEdit, QTextEdit, QPlainTextEdit, QAbstractSpinBox {
    background-color: %4; color: %5; border: 1px solid %3; border-radius: 10px; padding: 4px 8px;
    selection-background-color: %6; selection-color: %7;
}
QPushButton {
    background-color: %2; color: %5; border: 1px solid %3; border-radius: 10px;
    padding: 6px 16px;
}
QPushButton:hover { border-color: %6; }
QPushButton:disabled { color: %8; }
QPushButton:default, QPushButton[filled="true"] {
    background-color: %9; color: %10; border: 1px solid %9;
}
QPushButton[flat="true"] { background-color: transparent; color: %11; border: none; }
QPushButton:default:disabled, QPushButton[filled="true"]:disabled, QPushButton[flat="true"]:disabled {
    color: %8;
}
QToolTip { background-color: %2; color: %5; border: 1px solid %3; }
)")
                        .arg(css(surface), css(surfaceContainerLow), css(border), css(fieldFill),
                             css(onSurface), css(primary), css(onPrimary), disabled, filledBg,
                             filledFg, textFg);

    // The base sheet gives cards only a border. This adds the fill, and without it a card has no
    // background rule of its own.
    if (cardFill) {
        sheet += QStringLiteral("QFrame[card=\"true\"] { background-color: %1; }\n")
                     .arg(css(*cardFill));
    }
    // The :focus state makes these selectors more specific than the base field rule, so the 2px
    // border replaces the 1px one while the field has focus.
    if (focusedFieldBorder) {
        sheet += QStringLiteral(
                     "QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, "
                     "QAbstractSpinBox:focus { border: 2px solid %1; border-radius: 10px; }\n")
                     .arg(css(*focusedFieldBorder));
    }
    // Both colours are needed, since one rule uses them together. With 12px of content and a 3px
    // border on each side, the indicator measures 18px across.
    if (switchThumbSelected && switchTrackSelected) {
        // A check box shown as a switch: the thumb fills the indicator, ringed by the track.
        sheet += QStringLiteral("QCheckBox[switch=\"true\"]::indicator:checked { "
                                "background-color: %1; border: 3px solid %2; border-radius: 8px; "
                                "width: 12px; height: 12px; }\n")
                     .arg(css(*switchThumbSelected), css(*switchTrackSelected));
    }
    return sheet;
}

} // namespace tarvik
