/*
 * Checks the theme palettes colour by colour, how a mode and the desktop's brightness select one
 * of them, and that a running application re-themes its window when either changes. Tables drive
 * the palette and selection tests; the window tests read back drawn pixels or the application
 * palette. TarvikApp gets the desktop's brightness from a function passed in, so its tests do not
 * depend on the machine's setting. The theme notifier, the style sheet and the palette are shared
 * by the whole process, so cleanup resets them after every test.
 */
#include "app/app_notifiers.h"
#include "app/app_shell.h"
#include "app/app_theme.h"
#include "app/system_appearance.h"
#include "app/tarvik_app.h"
#include "support/test_main.h"

#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QMainWindow>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

namespace tarvik_tests::app_theme_test {

using namespace tarvik;

} // namespace tarvik_tests::app_theme_test

// Lets the enum travel in a QVariant, as test columns and QFETCH require. The macro specialises a
// Qt template and has to stand in the global namespace, which is why the surrounding one is closed
// and reopened.
Q_DECLARE_METATYPE(AppThemeMode)

namespace tarvik_tests::app_theme_test {
} // namespace tarvik_tests::app_theme_test

Q_DECLARE_METATYPE(Brightness)

namespace tarvik_tests::app_theme_test {

namespace {

// Looks a palette up by its mode's name. The system mode is skipped because it has no palette of
// its own and resolves to light or dark. The brightness passed on does not matter for the other
// modes. An unknown name aborts the run, so no value needs to be returned for it.
ThemePalette byName(const QString &name)
{
    for (AppThemeMode mode : AppThemeModes::all()) {
        if (mode != AppThemeMode::system && AppThemeModes::name(mode) == name)
            return AppTheme::getTheme(mode, Brightness::light);
    }
    qFatal("no palette %s", qPrintable(name));
}

// Takes 0xAARRGGBB and keeps the alpha, which the QColor constructor for a QRgb would ignore.
// 0xFF4F46E5 becomes opaque with red 79, green 70 and blue 229.
QColor c(QRgb argb)
{
    return QColor::fromRgba(argb);
}

// The colour a widget shows in the middle of itself, as drawn with the theme applied.
QColor centreColour(QWidget *widget)
{
    // The image's own size is used, not the widget's, because a grab on a scaled display has more
    // pixels than the widget has units. An image of 200 by 60 is read at (100, 30), well away from
    // borders.
    const QImage image = widget->grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

} // namespace

class AppThemeTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup()
    {
        // The golden palette set by the last test, for example, would otherwise tint whatever ran
        // after it. An empty style sheet and a default-constructed palette hand the look back to
        // the style.
        themeNotifier().setValue(AppThemeMode::system);
        qApp->setStyleSheet(QString());
        QApplication::setPalette(QPalette());
    }

    // One row per fixed palette. The nine colours are matched by position with the list built in
    // the test, so a change in the order of either must be made in both: seed, onPrimary,
    // primaryContainer, secondary, tertiary, surface, onSurface, surfaceContainerLow, border.
    void palettesCarryTheirColours_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Brightness>("brightness");
        QTest::addColumn<QList<QColor>>("colours"); // the table's columns, left to right
        QTest::addColumn<QColor>("card");          // invalid: the style's default
        QTest::addColumn<QColor>("field");
        const auto L = Brightness::light;
        const auto D = Brightness::dark;
        QTest::newRow("light") << "light" << L
            << QList<QColor>{c(0xFF4F46E5), c(0xFFFFFFFF), c(0xFFE0E0FF), c(0xFF6366F1),
                             c(0xFF8B5CF6), c(0xFFF8F9FC), c(0xFF1E1E2E), c(0xFFF0F1F5),
                             c(0xFFE2E4EA)}
            << QColor() << c(0xFFFFFFFF);
        QTest::newRow("dark") << "dark" << D
            << QList<QColor>{c(0xFF818CF8), c(0xFF1E1E2E), c(0xFF3730A3), c(0xFFA5B4FC),
                             c(0xFFC4B5FD), c(0xFF1E1E2E), c(0xFFE4E4F0), c(0xFF252538),
                             c(0xFF35354A)}
            << c(0xFF252538) << c(0xFF2A2A3D);
        QTest::newRow("midnight") << "midnight" << D
            << QList<QColor>{c(0xFF3B82F6), c(0xFFFFFFFF), c(0xFF1E3A5F), c(0xFF60A5FA),
                             c(0xFF38BDF8), c(0xFF0F172A), c(0xFFE2E8F0), c(0xFF1E293B),
                             c(0xFF1E3048)}
            << c(0xFF1E293B) << c(0xFF162032);
        QTest::newRow("ocean") << "ocean" << L
            << QList<QColor>{c(0xFF0D9488), c(0xFFFFFFFF), c(0xFFCCFBF1), c(0xFF14B8A6),
                             c(0xFF06B6D4), c(0xFFF0FDFA), c(0xFF134E4A), c(0xFFE6FAF5),
                             c(0xFFBEE8E0)}
            << QColor() << c(0xFFFFFFFF);
        QTest::newRow("warmth") << "warmth" << L
            << QList<QColor>{c(0xFFD97706), c(0xFFFFFFFF), c(0xFFFDE68A), c(0xFFF59E0B),
                             c(0xFFEA580C), c(0xFFFFFBF5), c(0xFF451A03), c(0xFFFEF3E2),
                             c(0xFFE8D5B8)}
            << QColor() << c(0xFFFFFFFF);
        QTest::newRow("golden") << "golden" << D
            << QList<QColor>{c(0xFFFFD600), c(0xFF1A1A1A), c(0xFF4A4200), c(0xFFFFEB3B),
                             c(0xFFFFC107), c(0xFF1A1A1A), c(0xFFF5F0E0), c(0xFF242420),
                             c(0xFF3A3828)}
            << c(0xFF242420) << c(0xFF2A2A24);
    }

    void palettesCarryTheirColours()
    {
        QFETCH(QString, name);
        QFETCH(Brightness, brightness);
        QFETCH(QList<QColor>, colours);
        QFETCH(QColor, card);
        QFETCH(QColor, field);
        const ThemePalette p = byName(name);
        QCOMPARE(p.name, name);
        QCOMPARE(p.brightness, brightness);
        // In the light row the first entry, 0xFF4F46E5, is compared with the seed and the last,
        // 0xFFE2E4EA, with the border.
        const QList<QColor> actual{p.seed(), p.onPrimary, p.primaryContainer, p.secondary,
                                   p.tertiary, p.surface, p.onSurface, p.surfaceContainerLow,
                                   p.border};
        QCOMPARE(actual, colours);
        // These roles have no column because they must equal a colour already checked.
        QCOMPARE(p.primary, p.seed());
        QCOMPARE(p.windowBackground(), p.surface);
        QCOMPARE(p.topBar(), p.surfaceContainerLow);
        QCOMPARE(p.divider(), p.border);
        // A palette without a card fill gives an invalid colour here, equal to the QColor() in its
        // row.
        QCOMPARE(p.cardFill.value_or(QColor()), card);
        QCOMPARE(p.fieldFill, field);
        // Only golden departs from what its colours imply.
        QCOMPARE(p.focusedFieldBorder.has_value(), name == QLatin1String("golden"));

        const QPalette qt = p.toQPalette();
        QCOMPARE(qt.color(QPalette::Window), p.surface);
        QCOMPARE(qt.color(QPalette::WindowText), p.onSurface);
        QCOMPARE(qt.color(QPalette::Highlight), p.primary);
        QCOMPARE(qt.color(QPalette::HighlightedText), p.onPrimary);
        // The brightness must be recoverable from the Qt palette alone. Midnight, with window
        // 0xFF0F172A and text 0xFFE2E8F0, has to read as dark.
        QCOMPARE(SystemAppearance::brightnessOf(qt), brightness);
    }

    // The accents repeat golden's own colours: its seed, onPrimary, secondary and primaryContainer
    // from the table. Comparing with a filled optional fails both for a wrong colour and for one
    // left unset.
    void goldenAddsItsOwnAccents()
    {
        const ThemePalette g = AppTheme::golden();
        QCOMPARE(g.focusedFieldBorder, std::optional<QColor>(c(0xFFFFD600)));
        QCOMPARE(g.filledButtonBackground, std::optional<QColor>(c(0xFFFFD600)));
        QCOMPARE(g.filledButtonForeground, std::optional<QColor>(c(0xFF1A1A1A)));
        QCOMPARE(g.textButtonForeground, std::optional<QColor>(c(0xFFFFEB3B)));
        QCOMPARE(g.switchThumbSelected, std::optional<QColor>(c(0xFFFFD600)));
        QCOMPARE(g.switchTrackSelected, std::optional<QColor>(c(0xFF4A4200)));
    }

    // Only the system rows depend on the platform. The others mostly pair a mode with the opposite
    // brightness, so a palette that wrongly followed the desktop would show.
    void getThemePicksThePalette_data()
    {
        QTest::addColumn<AppThemeMode>("mode");
        QTest::addColumn<Brightness>("platform");
        QTest::addColumn<QString>("palette");
        const auto L = Brightness::light;
        const auto D = Brightness::dark;
        QTest::newRow("system, light") << AppThemeMode::system << L << "light";
        QTest::newRow("system, dark") << AppThemeMode::system << D << "dark";
        QTest::newRow("light on dark") << AppThemeMode::light << D << "light";
        QTest::newRow("dark on light") << AppThemeMode::dark << L << "dark";
        QTest::newRow("midnight") << AppThemeMode::midnight << L << "midnight";
        QTest::newRow("ocean on dark") << AppThemeMode::ocean << D << "ocean";
        QTest::newRow("warmth") << AppThemeMode::warmth << D << "warmth";
        QTest::newRow("golden") << AppThemeMode::golden << L << "golden";
    }

    void getThemePicksThePalette()
    {
        QFETCH(AppThemeMode, mode);
        QFETCH(Brightness, platform);
        QFETCH(QString, palette);
        QCOMPARE(AppTheme::getTheme(mode, platform).name, palette);
    }

    void modesByNameAndDisplayName()
    {
        const QStringList names{"system", "light", "dark", "midnight", "ocean", "warmth", "golden"};
        const QStringList shown{"System", "Light", "Dark", "Midnight", "Ocean", "Warmth", "Golden"};
        const QList<AppThemeMode> modes = AppThemeModes::all();
        QCOMPARE(modes.size(), 7);
        QCOMPARE(AppTheme::themeNames().values(), shown); // in the settings list's order
        // The three lists run in parallel by index, and each name must lead back to the mode it
        // came from.
        for (int i = 0; i < modes.size(); ++i) {
            QCOMPARE(AppThemeModes::name(modes[i]), names[i]);
            QCOMPARE(AppThemeModes::fromName(names[i]), std::optional(modes[i]));
        }
        QCOMPARE(AppThemeModes::text(AppThemeMode::ocean), QStringLiteral("AppThemeMode.ocean"));
        // Lookup is exact: another case, a leading space or the longer form from text() is refused
        // with an empty optional, not mapped to a default.
        for (const char *unknown : {"Ocean", "OCEAN", "", " ocean", "AppThemeMode.ocean", "sepia"})
            QVERIFY(!AppThemeModes::fromName(QString::fromLatin1(unknown)));
    }

    void choosingAThemeReThemesTheWindowAtOnce()
    {
        // Declared before the app, so the app, which was given its address, is destroyed first.
        QMainWindow window;
        TarvikApp app(&window, [] { return Brightness::dark; });
        QCOMPARE(window.windowTitle(), QStringLiteral("Tarvik"));
        QVERIFY(qobject_cast<AppShell *>(window.centralWidget()));
        QCOMPARE(app.appliedTheme().name, QStringLiteral("dark")); // system on a dark desktop

        auto *body = new QWidget;
        auto *layout = new QVBoxLayout(body);
        auto *field = new QLineEdit(body);
        field->setMinimumSize(200, 40);
        auto *card = new QFrame(body);
        // A style sheet can select on this dynamic property. It is set before the frame is first
        // shown because Qt does not re-evaluate such selectors when a property changes later.
        card->setProperty("card", true);
        card->setMinimumSize(200, 60);
        layout->addWidget(field);
        layout->addWidget(card);
        app.shell()->setHomeScreen(body);
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The field and card colours of the dark row in the palette table.
        QCOMPARE(centreColour(field), c(0xFF2A2A3D));
        QCOMPARE(centreColour(card), c(0xFF252538));

        themeNotifier().setValue(AppThemeMode::ocean);
        // No event loop runs between setting the mode and this check, so the theme must be applied
        // inside setValue.
        QCOMPARE(app.appliedTheme().name, QStringLiteral("ocean"));
        QCOMPARE(QApplication::palette().color(QPalette::Window), c(0xFFF0FDFA));
        QCOMPARE(window.palette().color(QPalette::Window), c(0xFFF0FDFA));
        QCOMPARE(centreColour(field), c(0xFFFFFFFF));
        // Ocean leaves cards to the style: they show the window behind them.
        QCOMPARE(centreColour(card), c(0xFFF0FDFA));
    }

    void systemFollowsTheDesktopOnlyWhenChosen()
    {
        // Captured by reference, so the test can change the desktop under a running app. It must
        // outlive the app and is therefore declared first.
        Brightness desktop = Brightness::dark;
        QMainWindow window;
        TarvikApp app(&window, [&desktop] { return desktop; });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(app.appliedTheme().name, QStringLiteral("dark"));

        desktop = Brightness::light;
        QEvent themeChange(QEvent::ThemeChange);
        // Changing the variable tells nobody; the event makes the app ask again. It goes to the
        // QWindow, which exists only once the window has been shown.
        QCoreApplication::sendEvent(window.windowHandle(), &themeChange);
        QTRY_COMPARE(app.appliedTheme().name, QStringLiteral("light"));
        QCOMPARE(QApplication::palette().color(QPalette::Window), c(0xFFF8F9FC));

        themeNotifier().setValue(AppThemeMode::midnight);
        desktop = Brightness::dark;
        QCoreApplication::sendEvent(window.windowHandle(), &themeChange);
        // Gives a deferred reaction time to run, so the check below shows that the chosen mode
        // held and not merely that nothing had happened yet.
        QTest::qWait(20);
        QCOMPARE(app.appliedTheme().name, QStringLiteral("midnight"));
        // The desktop's change was still noted: back on "system" it shows dark.
        themeNotifier().setValue(AppThemeMode::system);
        QCOMPARE(app.appliedTheme().name, QStringLiteral("dark"));
    }

    void platformBrightnessLooksBeneathTheAppliedPalette()
    {
        // The offscreen platform offers no palette; the style's own is light.
        QCOMPARE(SystemAppearance::brightness(), Brightness::light);
        // Were the applied palette taken for the desktop's, choosing a dark theme would make the
        // system mode resolve to dark afterwards.
        QApplication::setPalette(AppTheme::golden().toQPalette());
        QCOMPARE(SystemAppearance::brightness(), Brightness::light);
        // Confirms that golden really was in place, so the check above did not pass on an
        // untouched palette.
        QCOMPARE(QApplication::palette().color(QPalette::Window), c(0xFF1A1A1A));
    }
};

} // namespace tarvik_tests::app_theme_test

TARVIK_TEST_MAIN(tarvik_tests::app_theme_test::AppThemeTest)
#include "app_theme_test.moc"
