// The key when no credential store runs: a session bus that does not exist, as
// in a bare session without Secret Service. Its own program, so that nothing
// has reached the real bus before.

#include "screens/settings_state.h"
#include "services/ai/api_key_service.h"
#include "services/platform/preferences_service.h"
#include "support/memory_preference_store.h"
#include "support/test_main.h"
#include "views/api_key_field.h"
#include "views/settings_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace tarvik_tests::api_key_without_store_test {

using namespace tarvik;

namespace {

const QString kKey = QStringLiteral("sk-ant-nowhere-7");
const QString kLegacy = QStringLiteral("anthropic_api_key");

} // namespace

class ApiKeyWithoutStoreTest : public QObject
{
    Q_OBJECT
public:
    // Runs before the application object is made.
    static void initMain()
    {
        // Before anything opens the session bus.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tarvik-no-bus");
    }

private Q_SLOTS:
    void init()
    {
        m_store = std::make_shared<MemoryPreferenceStore>(QVariantMap{{kLegacy, "sk-ant-old"}});
        m_preferences = std::make_unique<PreferencesService>();
        QCoro::waitFor(m_preferences->init(m_store));
        m_keys = std::make_unique<ApiKeyService>(*m_preferences);
    }

    void serviceSaysWhyInsteadOfSaving()
    {
        const ApiKeyStatus written = QCoro::waitFor(m_keys->setApiKey(kKey));
        QVERIFY(!written.saved);
        QVERIFY(written.problem);
        QVERIFY2(written.problem->startsWith("The API key cannot be stored: "),
                 qPrintable(*written.problem));
        QVERIFY(!written.problem->contains(kKey));
        QVERIFY2(written.problem->contains("no credential store"), qPrintable(*written.problem));

        // Writes issued together are answered together, each with the reason.
        QList<ApiKeyStatus> answers;
        for (const char *text : {"sk-a", "sk-ab", "", "sk-abc"}) {
            QCoro::Task<ApiKeyStatus> task = *text ? m_keys->setApiKey(QString::fromLatin1(text))
                                                   : m_keys->deleteApiKey();
            task.then([&](const ApiKeyStatus &status) { answers.append(status); });
        }
        QTRY_COMPARE(answers.size(), 4);
        for (const ApiKeyStatus &answer : answers) {
            QVERIFY(!answer.saved);
            QVERIFY(answer.problem);
            QVERIFY2(answer.problem->startsWith("The API key cannot be stored: "),
                     qPrintable(*answer.problem));
        }

        // No key counts as absent, and the old preference is kept, not lost.
        QCOMPARE(QCoro::waitFor(m_keys->getApiKey()), std::optional<QString>());
        QVERIFY(!QCoro::waitFor(m_keys->hasApiKey()));
        QCOMPARE(m_store->entries().value(kLegacy), QVariant("sk-ant-old"));
        const ApiKeyStatus status = QCoro::waitFor(m_keys->status());
        QVERIFY(!status.saved);
        QVERIFY(status.problem);
    }

    void dialogShowsTheProblemAndOtherwiseWorks()
    {
        SettingsDialog dialog(new SettingsState(*m_preferences, *m_keys));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *key = dialog.findChild<ApiKeyField *>();
        QTRY_VERIFY2(key->note()->text().startsWith("The API key cannot be stored: "),
                     qPrintable(key->note()->text()));

        QTest::keyClicks(key->field(), kKey);
        QVERIFY(!QCoro::waitFor(m_keys->hasApiKey())); // after every write typed
        QTRY_VERIFY2(key->note()->text().startsWith("The API key cannot be stored: "),
                     qPrintable(key->note()->text()));
        QVERIFY(!key->note()->text().contains(kKey));
        QCOMPARE(key->note()->accessibleName(), key->note()->text());
        QVERIFY(key->removeButton()->isHidden());

        QCheckBox *prepend = nullptr;
        for (QCheckBox *box : dialog.findChildren<QCheckBox *>()) {
            if (box->accessibleName() == QLatin1String("Prepend date to filename"))
                prepend = box;
        }
        QVERIFY(prepend);
        QTest::mouseClick(prepend, Qt::LeftButton, {}, QPoint(8, prepend->height() / 2));
        QCOMPARE(m_store->entries().value("prepend_date"), QVariant(false));
    }

private:
    std::shared_ptr<MemoryPreferenceStore> m_store;
    std::unique_ptr<PreferencesService> m_preferences;
    std::unique_ptr<ApiKeyService> m_keys;
};

} // namespace tarvik_tests::api_key_without_store_test

TARVIK_TEST_MAIN(tarvik_tests::api_key_without_store_test::ApiKeyWithoutStoreTest)

#include "api_key_without_store_test.moc"
