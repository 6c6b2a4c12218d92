// ApiKeyService against a real gnome-keyring in the test's private D-Bus session.

#include "services/ai/api_key_service.h"
#include "services/platform/preferences_service.h"
#include "support/memory_preference_store.h"
#include "support/secret_tool.h"
#include "support/test_main.h"

#include <QCoroTask>
#include <QTest>

namespace tarvik_tests::api_key_service_test {

using namespace tarvik;

namespace {

const QString kLegacy = QStringLiteral("anthropic_api_key");

template<typename T>
T wait(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

} // namespace

class ApiKeyServiceTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        SecretTool::clearApiKey();
        m_store = std::make_shared<MemoryPreferenceStore>();
        m_preferences = std::make_unique<PreferencesService>();
        QCoro::waitFor(m_preferences->init(m_store));
        m_keys = std::make_unique<ApiKeyService>(*m_preferences);
    }

    void cleanup()
    {
        m_keys.reset();
        SecretTool::clearApiKey();
    }

    void roundTripThroughTheStore()
    {
        QVERIFY(!wait(m_keys->hasApiKey()));
        const ApiKeyStatus saved = wait(m_keys->setApiKey(QStringLiteral("sk-ant-first")));
        QVERIFY(saved.saved);
        QVERIFY(!saved.problem);
        QCOMPARE(SecretTool::lookupApiKey(), QStringLiteral("sk-ant-first"));
        QCOMPARE(wait(m_keys->getApiKey()), QStringLiteral("sk-ant-first"));

        // A second key replaces the first.
        QVERIFY(wait(m_keys->setApiKey(QStringLiteral("sk-ant-second"))).saved);
        QCOMPARE(SecretTool::lookupApiKey(), QStringLiteral("sk-ant-second"));

        const ApiKeyStatus removed = wait(m_keys->deleteApiKey());
        QVERIFY(!removed.saved);
        QVERIFY(!removed.problem);
        QVERIFY(!SecretTool::lookupApiKey());
        QVERIFY(!wait(m_keys->hasApiKey()));
        // Removing when nothing is stored is no failure.
        QVERIFY(!wait(m_keys->deleteApiKey()).problem);
        // Nothing of the key went into the preferences.
        QVERIFY(!m_store->entries().contains(kLegacy));
        for (const QVariant &value : m_store->entries())
            QVERIFY(!value.toString().contains(QLatin1String("sk-ant")));
    }

    void keyOnlyInTheOldPreferenceMovesIntoTheStore()
    {
        m_preferences = std::make_unique<PreferencesService>();
        m_store = std::make_shared<MemoryPreferenceStore>(
            QVariantMap{{kLegacy, QStringLiteral("sk-ant-legacy")}});
        QCoro::waitFor(m_preferences->init(m_store));
        m_keys = std::make_unique<ApiKeyService>(*m_preferences);

        QVERIFY(wait(m_keys->hasApiKey()));
        QCOMPARE(SecretTool::lookupApiKey(), QStringLiteral("sk-ant-legacy"));
        QVERIFY(!m_preferences->getString(kLegacy));
        QVERIFY(!m_store->entries().contains(kLegacy));
        QCOMPARE(wait(m_keys->getApiKey()), QStringLiteral("sk-ant-legacy"));
    }

    void storedKeyWinsOverTheOldPreference()
    {
        QVERIFY(wait(m_keys->setApiKey(QStringLiteral("sk-ant-new"))).saved);
        m_preferences = std::make_unique<PreferencesService>();
        m_store = std::make_shared<MemoryPreferenceStore>(
            QVariantMap{{kLegacy, QStringLiteral("sk-ant-old")}});
        QCoro::waitFor(m_preferences->init(m_store));
        m_keys = std::make_unique<ApiKeyService>(*m_preferences);

        QCOMPARE(wait(m_keys->getApiKey()), QStringLiteral("sk-ant-new"));
        // Deleting removes both, so the old key cannot come back.
        QVERIFY(!wait(m_keys->deleteApiKey()).saved);
        QVERIFY(!m_store->entries().contains(kLegacy));
        QCOMPARE(wait(m_keys->getApiKey()), std::optional<QString>());
    }

    // Typing fast starts a write per keystroke without waiting for any: the last
    // text must be what is stored and what the last answer reports.
    void fastWritesEndWithTheLastText_data()
    {
        QTest::addColumn<QStringList>("texts"); // "" deletes
        QTest::addColumn<QString>("stored");    // "" for none
        QStringList typed;
        QString key = QStringLiteral("sk-ant-abcdef");
        for (int i = 1; i <= key.size(); ++i)
            typed << key.left(i);
        QStringList typedThenDeleted = typed;
        for (int i = key.size() - 1; i >= 0; --i)
            typedThenDeleted << key.left(i);
        QTest::newRow("typed") << typed << key;
        QTest::newRow("typed then deleted") << typedThenDeleted << QString();
        QTest::newRow("pasted over") << QStringList{"sk-ant-one", "", "sk-ant-two"}
                                     << QStringLiteral("sk-ant-two");
    }

    void fastWritesEndWithTheLastText()
    {
        QFETCH(QStringList, texts);
        QFETCH(QString, stored);

        QList<ApiKeyStatus> answers;
        int finished = 0;
        for (const QString &text : texts) {
            QCoro::Task<ApiKeyStatus> task = text.isEmpty() ? m_keys->deleteApiKey()
                                                            : m_keys->setApiKey(text);
            task.then([&](const ApiKeyStatus &status) {
                answers.append(status);
                ++finished;
            });
        }
        QTRY_COMPARE_WITH_TIMEOUT(finished, texts.size(), 20000);
        QCOMPARE(answers.last().saved, !stored.isEmpty());
        QCOMPARE(SecretTool::lookupApiKey().value_or(QString()), stored);
        QCOMPARE(wait(m_keys->getApiKey()).value_or(QString()), stored);
    }

private:
    std::shared_ptr<MemoryPreferenceStore> m_store;
    std::unique_ptr<PreferencesService> m_preferences;
    std::unique_ptr<ApiKeyService> m_keys;
};

} // namespace tarvik_tests::api_key_service_test

TARVIK_TEST_MAIN(tarvik_tests::api_key_service_test::ApiKeyServiceTest)
#include "api_key_service_test.moc"
