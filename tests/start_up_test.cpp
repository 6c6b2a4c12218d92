#include "app/app_notifiers.h"
#include "app/app_shell.h"
#include "app/start_up.h"
#include "app/tarvik_app.h"
#include "screens/home_screen.h"
#include "screens/home_state.h"
#include "services/platform/platform_plugins.h"
#include "services/platform/preferences_service.h"
#include "support/host_fixture.h"
#include "support/memory_preference_store.h"
#include "support/test_main.h"

#include <QApplication>
#include <QCoroTimer>
#include <QMainWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace tarvik_tests::start_up_test {

using namespace tarvik;

using namespace std::chrono_literals;

namespace {

// A store that takes a moment to load, and notes whether the window was already
// on screen when it answered.
class SlowStore : public MemoryPreferenceStore
{
public:
    SlowStore(QVariantMap entries, QWidget *window)
        : MemoryPreferenceStore(std::move(entries)), m_window(window)
    {
    }

    QCoro::Task<QVariantMap> loadAll() override
    {
        QTimer timer;
        timer.start(50ms);
        co_await timer;
        windowShownDuringLoad = m_window->isVisible();
        QVariantMap entries = co_await MemoryPreferenceStore::loadAll();
        co_return entries;
    }

    bool windowShownDuringLoad = true;

private:
    QWidget *m_window;
};

} // namespace

// One start-up per process: the preferences service may be initialised only once.
class StartUpTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void startsFromTheStoredPreferences()
    {
        QStandardPaths::setTestModeEnabled(true);
        HostFixture host; // the home screen lists folders through the host channel
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QMainWindow window;
        auto store = std::make_shared<SlowStore>(
            QVariantMap{{QStringLiteral("app_theme"), QStringLiteral("ocean")},
                        {QStringLiteral("thumbnail_scale"), qint64(3)},
                        {QStringLiteral("last_folder"), folder.path()},
                        {QStringLiteral("last_folder_bookmark"), QStringLiteral("b2xk")}},
            &window);
        PlatformPlugins::instance().registerPreferenceStore(store);

        TarvikApp *app = QCoro::waitFor(startUp(&window));

        QVERIFY(app);
        QVERIFY(!store->windowShownDuringLoad);
        QVERIFY(window.isVisible());
        QCOMPARE(window.windowTitle(), QStringLiteral("Tarvik"));
        QVERIFY(qobject_cast<AppShell *>(window.centralWidget()));
        QVERIFY(preferencesService().isInitialised());

        QCOMPARE(themeNotifier().value(), AppThemeMode::ocean);
        QCOMPARE(app->appliedTheme().name, QStringLiteral("ocean"));
        QCOMPARE(window.palette().color(QPalette::Window), QColor(0xF0, 0xFD, 0xFA));
        QCOMPARE(thumbnailScaleNotifier().value(), qint64(3));

        // The bookmark of an older release is gone, the folder stays.
        QVERIFY(!store->entries().contains(QStringLiteral("last_folder_bookmark")));
        QCOMPARE(store->entries().value(QStringLiteral("bookmark_version")), QVariant(qint64(2)));
        QCOMPARE(preferencesService().lastFolder(),
                 std::optional<QString>(folder.path()));
        QVERIFY(!QApplication::activeModalWidget()); // no complaint about the settings

        // The shell shows the home screen, which reopens the last folder on its own;
        // the listing that succeeds becomes the shared current folder.
        auto *home = qobject_cast<HomeScreen *>(app->shell()->homeScreen());
        QVERIFY(home);
        QVERIFY(home->isVisible());
        QTRY_COMPARE(currentPathNotifier().value(), std::optional<QString>(folder.path()));
        QCOMPARE(home->state()->currentPath(), std::optional<QString>(folder.path()));
    }
};

} // namespace tarvik_tests::start_up_test

TARVIK_TEST_MAIN(tarvik_tests::start_up_test::StartUpTest)
#include "start_up_test.moc"
