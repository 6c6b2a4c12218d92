/*
 * Runs one complete start-up against a store whose load fails, then checks that the application
 * still comes up, on default values, and tells the user. The order matters: the store is set to
 * fail and registered before startUp runs, because start-up takes its preferences from the store
 * registered by then.
 */
#include "app/app_notifiers.h"
#include "app/start_up.h"
#include "app/tarvik_app.h"
#include "services/platform/platform_plugins.h"
#include "services/platform/preferences_service.h"
#include "support/memory_preference_store.h"
#include "support/test_main.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QTest>

namespace tarvik_tests::start_up_without_settings_test {

using namespace tarvik;

// Start-up when the settings cannot be read, or when no store was registered.
// One start-up per process: the preferences service may be initialised only once.
class StartUpWithoutSettingsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void unreadableSettingsStartOnDefaultsAndSaySo()
    {
        auto store = std::make_shared<MemoryPreferenceStore>(
            QVariantMap{{QStringLiteral("app_theme"), QStringLiteral("golden")}});
        store->failLoad();
        PlatformPlugins::instance().registerPreferenceStore(store);
        QMainWindow window;

        TarvikApp *app = QCoro::waitFor(startUp(&window));

        QVERIFY(app);
        QVERIFY(window.isVisible());
        // The store holds "golden", so finding system here shows that nothing from the failed load
        // was applied.
        QCOMPARE(themeNotifier().value(), AppThemeMode::system);
        QCOMPARE(thumbnailScaleNotifier().value(), qint64(1));
        // Polls with the event loop running, so the message box may also open after startUp has
        // returned.
        QTRY_VERIFY(qobject_cast<QMessageBox *>(QApplication::activeModalWidget()));
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box->text().contains(QStringLiteral("could not read its settings")));
    }
};

} // namespace tarvik_tests::start_up_without_settings_test

TARVIK_TEST_MAIN(tarvik_tests::start_up_without_settings_test::StartUpWithoutSettingsTest)
#include "start_up_without_settings_test.moc"
