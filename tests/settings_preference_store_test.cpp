#include "host/settings_preference_store.h"
#include "services/platform/preferences_service.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

namespace tarvik_tests::settings_preference_store_test {

using namespace tarvik;

namespace {

QVariantMap load(SettingsPreferenceStore &store)
{
    return QCoro::waitFor(store.loadAll());
}

} // namespace

class SettingsPreferenceStoreTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
    }

    void userStoreLivesInTheConfigFolder()
    {
        const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        QCOMPARE(SettingsPreferenceStore::defaultFileName(),
                 config + QStringLiteral("/Tarvik/Tarvik.conf"));
        QVERIFY(config.contains(QStringLiteral("qttest"))); // never the user's own settings
    }

    void typedValuesRoundTrip_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("text") << QVariant(QStringLiteral("/home/me/Pictures"));
        QTest::newRow("text that reads as true") << QVariant(QStringLiteral("true"));
        QTest::newRow("text that reads as a number") << QVariant(QStringLiteral("42"));
        QTest::newRow("empty text") << QVariant(QString());
        QTest::newRow("json list")
            << QVariant(QStringLiteral("[{\"date\":\"2011-03-13\",\"label\":\"a, b; c = d\"}]"));
        QTest::newRow("non-ascii and newline")
            << QVariant(QStringLiteral("Ålesund – 北京\nsecond line\t\\ end"));
        QTest::newRow("text like a qsettings marker") << QVariant(QStringLiteral("@ByteArray(x)"));
        QTest::newRow("integer") << QVariant(qint64(1024));
        QTest::newRow("negative integer") << QVariant(qint64(-86400));
        QTest::newRow("64-bit integer") << QVariant(qint64(9007199254740993LL));
        QTest::newRow("true") << QVariant(true);
        QTest::newRow("false") << QVariant(false);
    }

    void typedValuesRoundTrip()
    {
        QFETCH(QVariant, value);
        const QString path = m_dir.filePath(QStringLiteral("round-trip.conf"));
        QFile::remove(path);
        {
            SettingsPreferenceStore store(path);
            store.write(QStringLiteral("some_key"), value);
            store.waitForPendingWrites();
        }
        SettingsPreferenceStore reopened(path);
        const QVariantMap loaded = load(reopened);
        QCOMPARE(loaded.size(), 1);
        QCOMPARE(loaded.value(QStringLiteral("some_key")).metaType(), value.metaType());
        QCOMPARE(loaded.value(QStringLiteral("some_key")), value);
    }

    void laterWriteOfAKeyWinsAndMayChangeItsType()
    {
        const QString path = m_dir.filePath(QStringLiteral("order.conf"));
        {
            SettingsPreferenceStore store(path);
            for (int i = 0; i < 50; ++i)
                store.write(QStringLiteral("thumbnail_scale"), qint64(i));
            store.write(QStringLiteral("flag"), QStringLiteral("on"));
            store.write(QStringLiteral("flag"), true);
            QCoro::waitFor(store.remove(QStringLiteral("missing_key")));
        }
        SettingsPreferenceStore reopened(path);
        const QVariantMap loaded = load(reopened);
        QCOMPARE(loaded.value(QStringLiteral("thumbnail_scale")), QVariant(qint64(49)));
        QCOMPARE(loaded.value(QStringLiteral("flag")), QVariant(true));
        QCOMPARE(loaded.size(), 2);
    }

    void removeIsPersistedWhenAwaited()
    {
        const QString path = m_dir.filePath(QStringLiteral("remove.conf"));
        SettingsPreferenceStore store(path);
        store.write(QStringLiteral("anthropic_api_key"), QStringLiteral("sk-secret"));
        store.write(QStringLiteral("keep"), qint64(1));
        QCoro::waitFor(store.remove(QStringLiteral("anthropic_api_key")));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(!text.contains("sk-secret"));
        QVERIFY(text.contains("keep"));
    }

    void entriesThatDoNotParseReadAsAbsent()
    {
        // A hand-edited file: wrong values in typed groups, and settings of the window.
        const QString path = m_dir.filePath(QStringLiteral("hand-edited.conf"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[General]\nTarvikMainWindow=@ByteArray(abc)\n"
                   "[integer]\nthumbnail_scale=big\nai_batch_size=7\n"
                   "[boolean]\nprepend_date=yes\nbuckets_visible=false\n"
                   "[text]\napp_theme=ocean\n");
        file.close();
        SettingsPreferenceStore store(path);
        const QVariantMap expected{{QStringLiteral("ai_batch_size"), qint64(7)},
                                   {QStringLiteral("buckets_visible"), false},
                                   {QStringLiteral("app_theme"), QStringLiteral("ocean")}};
        QCOMPARE(load(store), expected);
    }

    void unreadableFileFailsTheLoadAndIsLeftAlone()
    {
        // A folder where the file should be cannot be read (even by root).
        const QString path = m_dir.filePath(QStringLiteral("folder.conf"));
        QVERIFY(QDir().mkpath(path));
        SettingsPreferenceStore store(path);
        bool thrown = false;
        QCoro::waitFor([&]() -> QCoro::Task<> {
            try {
                co_await store.loadAll();
            } catch (const std::runtime_error &) {
                thrown = true;
            }
        }());
        QVERIFY(thrown);
        store.write(QStringLiteral("app_theme"), QStringLiteral("dark"));
        store.waitForPendingWrites();
        QVERIFY(QFileInfo(path).isDir());
    }

    void serviceOverTheRealStoreMigratesOnDisk()
    {
        // Written by an older release: a bookmark without a format version.
        const QString path = m_dir.filePath(QStringLiteral("older-release.conf"));
        {
            SettingsPreferenceStore older(path);
            older.write(QStringLiteral("last_folder"), QStringLiteral("/photos/2011"));
            older.write(QStringLiteral("last_folder_bookmark"), QStringLiteral("b2xkIGJvb2ttYXJr"));
            older.write(QStringLiteral("prepend_date"), false);
        }
        auto store = std::make_shared<SettingsPreferenceStore>(path);
        PreferencesService service;
        QCoro::waitFor(service.init(store));
        QCOMPARE(service.prependDate(), false);
        service.setFileDateDragOffsetSeconds(3600);
        store->waitForPendingWrites();

        SettingsPreferenceStore reopened(path);
        const QVariantMap onDisk = load(reopened);
        QCOMPARE(onDisk.value(QStringLiteral("bookmark_version")), QVariant(qint64(2)));
        QVERIFY(!onDisk.contains(QStringLiteral("last_folder_bookmark")));
        QCOMPARE(onDisk.value(QStringLiteral("last_folder")), QVariant(QStringLiteral("/photos/2011")));
        QCOMPARE(onDisk.value(QStringLiteral("file_date_drag_offset_seconds")),
                 QVariant(qint64(3600)));
        QCOMPARE(onDisk.value(QStringLiteral("prepend_date")), QVariant(false));
    }

private:
    QTemporaryDir m_dir;
};

} // namespace tarvik_tests::settings_preference_store_test

TARVIK_TEST_GUILESS_MAIN(tarvik_tests::settings_preference_store_test::SettingsPreferenceStoreTest)
#include "settings_preference_store_test.moc"
