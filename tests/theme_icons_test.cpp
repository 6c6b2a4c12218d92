/*
 * Opens a window with the toolbar and the date panel in the light theme, switches to another theme
 * and checks that the icons were redrawn. Icons are judged by their pixels: strokesIn() counts
 * those close to a wanted colour, and strokeColour() names the commonest one when a check fails.
 * The theme lives in a notifier shared by the data rows, so a row first sets it to light and at
 * its end puts it back to system.
 */
#include "app/app_notifiers.h"
#include "app/app_shell.h"
#include "app/app_theme.h"
#include "app/tarvik_app.h"
#include "support/test_main.h"
#include "views/date_bucket_panel.h"
#include "views/home_toolbar.h"

#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarvik_tests::theme_icons_test {

using namespace tarvik;

namespace {

// How many pixels of the picture, at least half opaque, are (nearly) `colour`:
// the strokes of an icon drawn in it.
int strokesIn(const QImage &picture, const QColor &colour)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Faint edge pixels are left out by the alpha limit. A channel may differ by up to 23,
            // so a pixel of 120 matches a wanted 143 but not 144.
            if (pixel.alpha() >= 128 && std::abs(pixel.red() - colour.red()) < 24
                && std::abs(pixel.green() - colour.green()) < 24
                && std::abs(pixel.blue() - colour.blue()) < 24)
                ++count;
        }
    }
    return count;
}

// The colour most of the picture's strokes have, for the failure messages.
QString strokeColour(const QImage &picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() >= 128)
                ++counts[pixel.rgb()];
        }
    }
    // rgb() gives full alpha, so 0 is never a key: its count reads as 0 and the first real colour
    // beats it. A picture without strokes is reported as #000000.
    QRgb best = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > counts.value(best))
            best = it.key();
    }
    return QColor(best).name() + QStringLiteral(" of %1 pixels").arg(counts.size());
}

QImage iconOf(QToolButton *button)
{
    // Asks the button for its icon anew at each call, so a check that is retried sees the redrawn
    // one.
    return button->icon().pixmap(QSize(20, 20)).toImage();
}

} // namespace

class ThemeIconsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The toolbar's and the date panel's icons are drawn in the theme's text colour,
    // and drawn again when the theme changes while the window is open.
    void iconsFollowTheThemesTextColour_data()
    {
        QTest::addColumn<int>("mode");
        for (AppThemeMode mode : AppThemeModes::all()) {
            // The test starts from light, so choosing light again would give no change to follow.
            if (mode != AppThemeMode::system && mode != AppThemeMode::light)
                QTest::newRow(qPrintable(AppThemeModes::name(mode))) << int(mode);
        }
    }

    void iconsFollowTheThemesTextColour()
    {
        QFETCH(int, mode);
        themeNotifier().setValue(AppThemeMode::light);
        QMainWindow window;
        // The brightness is fixed at light, so the desktop's own setting cannot alter the result.
        TarvikApp app(&window, [] { return Brightness::light; });
        auto *screen = new QWidget;
        auto *layout = new QVBoxLayout(screen);
        auto *toolbar = new HomeToolbar(screen);
        auto *panel = new DateBucketPanel(screen);
        layout->addWidget(toolbar);
        layout->addWidget(panel);
        app.shell()->setHomeScreen(screen);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // Confirms the starting colour first; otherwise an icon that already had the new colour
        // would pass as redrawn.
        const QColor lightText = AppTheme::getTheme(AppThemeMode::light, Brightness::light)
                                     .toQPalette().color(QPalette::ButtonText);
        QVERIFY2(strokesIn(iconOf(toolbar->upButton()), lightText) > 0,
                 qPrintable(strokeColour(iconOf(toolbar->upButton()))));

        themeNotifier().setValue(AppThemeMode(mode));
        const QPalette chosen =
            AppTheme::getTheme(AppThemeMode(mode), Brightness::light).toQPalette();
        const QColor text = chosen.color(QPalette::ButtonText);
        // The redraw may need the event loop, so this waits for one button before the others are
        // checked directly.
        QTRY_VERIFY(strokesIn(iconOf(toolbar->upButton()), text) > 0);
        for (QToolButton *button : toolbar->findChildren<QToolButton *>()) {
            if (button->icon().isNull())
                continue; // the breadcrumb's links are words
            QVERIFY2(strokesIn(iconOf(button), text) > 0,
                     qPrintable(button->accessibleName() + ": " + strokeColour(iconOf(button))));
            // Strictly more strokes in the new colour than in the old. A theme whose button text
            // equals the light theme's would give equal counts and fail here.
            QVERIFY(strokesIn(iconOf(button), text) > strokesIn(iconOf(button), lightText));
        }

        const QColor windowText = chosen.color(QPalette::WindowText);
        int headerIcons = 0;
        for (QLabel *label : panel->findChildren<QLabel *>()) {
            const QPixmap picture = label->pixmap();
            // Labels that hold only words have no pixmap.
            if (picture.isNull())
                continue;
            ++headerIcons;
            QVERIFY(strokesIn(picture.toImage(), windowText) > 0);
        }
        QCOMPARE(headerIcons, 1); // the calendar beside "Date Buckets"
        const QList<QAction *> fieldActions = panel->field()->actions();
        QVERIFY(!fieldActions.isEmpty());
        // The field's icon is compared with the window text colour, as the header's is, not with
        // the button text colour used for the toolbar.
        QVERIFY(strokesIn(fieldActions.constFirst()->icon().pixmap(16, 16).toImage(), windowText)
                > 0);
        // The notifier outlives this window, so the setting is put back for whatever runs next.
        themeNotifier().setValue(AppThemeMode::system);
    }
};

} // namespace tarvik_tests::theme_icons_test

TARVIK_TEST_MAIN(tarvik_tests::theme_icons_test::ThemeIconsTest)
#include "theme_icons_test.moc"
