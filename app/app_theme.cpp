/*
 * Turns tables of packed colour constants into palettes and picks one for a theme choice. Each
 * theme function hands its constants to one builder, which fills the colours that all themes
 * share; only golden then sets further optional ones. getTheme() maps a choice to one of these
 * functions. Nothing is cached, so a caller owns the palette it gets and may change it freely.
 */
#include "app/app_theme.h"

namespace tarvik {

namespace {

// Reads the top byte as alpha, which the plain QColor(QRgb) constructor would ignore. 0xFF4F46E5
// becomes red 79, green 70, blue 229 with alpha 255, fully opaque.
QColor argb(QRgb value)
{
    return QColor::fromRgba(value);
}

// The colours every palette gives, in the order of the themes table.
ThemePalette make(const char *name, Brightness brightness, QRgb primary, QRgb onPrimary,
                  QRgb primaryContainer, QRgb secondary, QRgb tertiary, QRgb surface,
                  QRgb onSurface, QRgb surfaceContainerLow, QRgb border,
                  std::optional<QRgb> cardFill, QRgb fieldFill)
{
    // Optional colours other than cardFill stay unset here, and styleSheet() then falls back to
    // the shared colours or leaves the rule out.
    ThemePalette p;
    p.name = QString::fromLatin1(name);
    p.brightness = brightness;
    p.primary = argb(primary);
    p.onPrimary = argb(onPrimary);
    p.primaryContainer = argb(primaryContainer);
    p.secondary = argb(secondary);
    p.tertiary = argb(tertiary);
    p.surface = argb(surface);
    p.onSurface = argb(onSurface);
    p.surfaceContainerLow = argb(surfaceContainerLow);
    p.border = argb(border);
    if (cardFill)
        p.cardFill = argb(*cardFill);
    p.fieldFill = argb(fieldFill);
    return p;
}

} // namespace

// The arguments are nearly all of one type, so the compiler cannot catch two swapped colours;
// check them against make()'s parameter order. Here 0xFF4F46E5 is primary and the white after it
// is onPrimary, the colour drawn on top of it.
ThemePalette AppTheme::light()
{
    return make("light", Brightness::light, 0xFF4F46E5, 0xFFFFFFFF, 0xFFE0E0FF, 0xFF6366F1,
                0xFF8B5CF6, 0xFFF8F9FC, 0xFF1E1E2E, 0xFFF0F1F5, 0xFFE2E4EA, std::nullopt,
                0xFFFFFFFF);
}

// Like the other two dark palettes, this one repeats surfaceContainerLow as the card fill, so
// cards stand out from the surface. The light palettes pass nullopt and get no card background
// rule.
ThemePalette AppTheme::dark()
{
    return make("dark", Brightness::dark, 0xFF818CF8, 0xFF1E1E2E, 0xFF3730A3, 0xFFA5B4FC,
                0xFFC4B5FD, 0xFF1E1E2E, 0xFFE4E4F0, 0xFF252538, 0xFF35354A, 0xFF252538,
                0xFF2A2A3D);
}

ThemePalette AppTheme::midnight()
{
    return make("midnight", Brightness::dark, 0xFF3B82F6, 0xFFFFFFFF, 0xFF1E3A5F, 0xFF60A5FA,
                0xFF38BDF8, 0xFF0F172A, 0xFFE2E8F0, 0xFF1E293B, 0xFF1E3048, 0xFF1E293B,
                0xFF162032);
}

ThemePalette AppTheme::ocean()
{
    return make("ocean", Brightness::light, 0xFF0D9488, 0xFFFFFFFF, 0xFFCCFBF1, 0xFF14B8A6,
                0xFF06B6D4, 0xFFF0FDFA, 0xFF134E4A, 0xFFE6FAF5, 0xFFBEE8E0, std::nullopt,
                0xFFFFFFFF);
}

ThemePalette AppTheme::warmth()
{
    return make("warmth", Brightness::light, 0xFFD97706, 0xFFFFFFFF, 0xFFFDE68A, 0xFFF59E0B,
                0xFFEA580C, 0xFFFFFBF5, 0xFF451A03, 0xFFFEF3E2, 0xFFE8D5B8, std::nullopt,
                0xFFFFFFFF);
}

ThemePalette AppTheme::golden()
{
    ThemePalette p = make("golden", Brightness::dark, 0xFFFFD600, 0xFF1A1A1A, 0xFF4A4200,
                          0xFFFFEB3B, 0xFFFFC107, 0xFF1A1A1A, 0xFFF5F0E0, 0xFF242420, 0xFF3A3828,
                          0xFF242420, 0xFF2A2A24);
    // The filled button colours equal primary and onPrimary, so they match the fallback, but text
    // buttons get a lighter yellow than primary. The two switch colours belong together:
    // styleSheet() writes the switch rule only when both are set.
    p.focusedFieldBorder = argb(0xFFFFD600);
    p.filledButtonBackground = argb(0xFFFFD600);
    p.filledButtonForeground = argb(0xFF1A1A1A);
    p.textButtonForeground = argb(0xFFFFEB3B);
    p.switchThumbSelected = argb(0xFFFFD600);
    p.switchTrackSelected = argb(0xFF4A4200);
    return p;
}

ThemePalette AppTheme::getTheme(AppThemeMode mode, Brightness platformBrightness)
{
    // There is no default label, so a compiler can warn when a new theme choice lacks a case. The
    // return after the switch serves only values outside the enum.
    switch (mode) {
    case AppThemeMode::system:
        return platformBrightness == Brightness::dark ? dark() : light();
    case AppThemeMode::light: return light();
    case AppThemeMode::dark: return dark();
    case AppThemeMode::midnight: return midnight();
    case AppThemeMode::ocean: return ocean();
    case AppThemeMode::warmth: return warmth();
    case AppThemeMode::golden: return golden();
    }
    return light();
}

QMap<AppThemeMode, QString> AppTheme::themeNames()
{
    // QMap sorts by key, so iteration follows the order of the enum and not the order written
    // here. The names are translated on every call, so a translator must be installed before the
    // call to have an effect.
    return {
        {AppThemeMode::system, AppTheme::tr("System")},
        {AppThemeMode::light, AppTheme::tr("Light")},
        {AppThemeMode::dark, AppTheme::tr("Dark")},
        {AppThemeMode::midnight, AppTheme::tr("Midnight")},
        {AppThemeMode::ocean, AppTheme::tr("Ocean")},
        {AppThemeMode::warmth, AppTheme::tr("Warmth")},
        {AppThemeMode::golden, AppTheme::tr("Golden")},
    };
}

} // namespace tarvik
