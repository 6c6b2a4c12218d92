/*
 * Tests the preferences service against a store kept in memory, and the JSON lists that some
 * preferences hold as text. Most tests go through initialised(), which fills a store, runs the
 * service's init on it and hands the store back, so that a test can compare what the service
 * answers with what was really stored. Defaults and setters are checked from tables of getter and
 * setter functions, one row per key. The remaining tests cover the bookmark migration, failures of
 * init, removal of keys, and lists that are damaged or written anew.
 */
#include "models/json_list.h"
#include "services/platform/preferences_service.h"
#include "support/memory_preference_store.h"
#include "support/test_main.h"

#include <QTest>

#include <functional>
#include <stdexcept>

namespace tarvik_tests::preferences_service_test {

using namespace tarvik;

using Getter = std::function<QVariant(const PreferencesService &)>;
using Setter = std::function<void(PreferencesService &)>;
} // namespace tarvik_tests::preferences_service_test

// The macro specialises a Qt template and so has to stand at global scope, which is why the
// namespace is closed before it and opened again afterwards. The declared types let test tables
// carry functions as columns.
Q_DECLARE_METATYPE(tarvik_tests::preferences_service_test::Getter)

namespace tarvik_tests::preferences_service_test {
} // namespace tarvik_tests::preferences_service_test

Q_DECLARE_METATYPE(tarvik_tests::preferences_service_test::Setter)

namespace tarvik_tests::preferences_service_test {

namespace {

// An absent text becomes an invalid variant, which the tables write as {}. It stays distinct from
// a text that is present but empty.
QVariant orNull(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant();
}

// Service and test share the returned store, so later writes by the service show up in its
// entries. The init has finished by the time this returns.
std::shared_ptr<MemoryPreferenceStore> initialised(PreferencesService &service, QVariantMap entries)
{
    auto store = std::make_shared<MemoryPreferenceStore>(std::move(entries));
    QCoro::waitFor(service.init(store));
    return store;
}

// An element type for the JSON list tests: an element needs a text "name".
struct Named
{
    QString name;

    static std::optional<Named> fromJson(const nlohmann::ordered_json &element)
    {
        // On an element that is not an object, such as the plain text "2012", find() gives end()
        // and does not throw, so the same test covers a wrong element and a missing field. The
        // type is checked before get(), which would throw for a number.
        const auto name = element.find("name");
        if (name == element.end() || !name->is_string())
            return std::nullopt;
        return Named{QString::fromStdString(name->get<std::string>())};
    }

    nlohmann::ordered_json toJson() const
    {
        nlohmann::ordered_json object;
        object["name"] = name.toStdString();
        // fromJson() ignores this field. It is there to show that fields are written in the order
        // they were added, name before age, which ordered_json keeps and the default json type
        // would not.
        object["age"] = 3;
        return object;
    }
};

QStringList names(const QList<Named> &list)
{
    QStringList out;
    for (const Named &n : list)
        out.append(n.name);
    return out;
}

// QCoro::waitFor never returns when the task throws, so catch inside a task.
template<typename Exception>
bool throws(QCoro::Task<> task)
{
    // The inner lambda sets this by reference, which is sound because waitFor() returns only after
    // the coroutine has ended. Only the given exception type is caught: any other one leaves the
    // inner task as well, and the wait then does not return.
    bool thrown = false;
    QCoro::waitFor([&]() -> QCoro::Task<> {
        try {
            co_await std::move(task);
        } catch (const Exception &) {
            thrown = true;
        }
    }());
    return thrown;
}

// Both elements are complete and only the closing bracket is missing, so a reader that kept what
// it could parse would return two names instead of none.
const QString kTruncated = QStringLiteral("[{\"name\":\"2011\"},{\"name\":\"2012\"}");

} // namespace

// Each test builds its own service and store, so no setting carries over from one test or row to
// the next.
class PreferencesServiceTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void freshStoreGivesDefaults_data()
    {
        QTest::addColumn<Getter>("getter");
        QTest::addColumn<QVariant>("expected");
        // The key serves as the row's name only; the getter decides what is read. An expected
        // value of {} means that the preference has no default and reads as absent.
        auto row = [](const char *name, Getter getter, QVariant expected) {
            QTest::newRow(name) << getter << expected;
        };
        using P = const PreferencesService &;
        row("last_folder", [](P p) { return orNull(p.lastFolder()); }, {});
        row("last_folder_bookmark", [](P p) { return orNull(p.lastFolderBookmark()); }, {});
        row("thumbnail_scale", [](P p) { return QVariant(p.thumbnailScale()); }, qint64(1));
        row("app_theme", [](P p) { return QVariant(p.appTheme()); }, QStringLiteral("system"));
        row("sort_column", [](P p) { return orNull(p.sortColumn()); }, {});
        row("sort_direction", [](P p) { return orNull(p.sortDirection()); }, {});
        row("date_buckets", [](P p) { return orNull(p.dateBuckets()); }, {});
        row("buckets_visible", [](P p) { return QVariant(p.bucketsVisible()); }, true);
        row("bucket_sort_ascending", [](P p) { return QVariant(p.bucketSortAscending()); }, true);
        row("location_buckets", [](P p) { return orNull(p.locationBuckets()); }, {});
        row("location_buckets_visible",
            [](P p) { return QVariant(p.locationBucketsVisible()); }, false);
        row("location_bucket_sort_ascending",
            [](P p) { return QVariant(p.locationBucketSortAscending()); }, true);
        row("prepend_date", [](P p) { return QVariant(p.prependDate()); }, true);
        row("file_date_drag_enabled", [](P p) { return QVariant(p.fileDateDragEnabled()); }, true);
        row("file_date_drag_confirm", [](P p) { return QVariant(p.fileDateDragConfirm()); }, true);
        row("file_date_drag_offset_seconds",
            [](P p) { return QVariant(p.fileDateDragOffsetSeconds()); }, qint64(0));
        row("location_preserve_modified",
            [](P p) { return QVariant(p.locationPreserveModified()); }, true);
        row("write_exif_title_caption",
            [](P p) { return QVariant(p.writeExifTitleCaption()); }, true);
        row("ai_model", [](P p) { return QVariant(p.aiModel()); },
            QStringLiteral("claude-sonnet-4-20250514"));
        row("ai_interactive_mode", [](P p) { return QVariant(p.aiInteractiveMode()); }, false);
        row("ai_human_readable_names",
            [](P p) { return QVariant(p.aiHumanReadableNames()); }, true);
        row("ai_image_quality", [](P p) { return QVariant(p.aiImageQuality()); }, qint64(1024));
        row("ai_batch_size", [](P p) { return QVariant(p.aiBatchSize()); }, qint64(20));
        row("person_profiles", [](P p) { return orNull(p.personProfiles()); }, {});
        // This key is read through the generic getString() with its name spelled out, so the row
        // also covers a text key that was never stored.
        row("anthropic_api_key",
            [](P p) { return orNull(p.getString(QStringLiteral("anthropic_api_key"))); }, {});
    }

    void freshStoreGivesDefaults()
    {
        QFETCH(Getter, getter);
        QFETCH(QVariant, expected);
        PreferencesService service;
        initialised(service, {});
        QCOMPARE(getter(service), expected);
    }

    // Even an empty store gets a version entry on the first start. Without it, the next start
    // would look like one with version absent, and a bookmark saved in between would be dropped.
    void firstStartMarksBookmarksMigrated()
    {
        PreferencesService service;
        auto store = initialised(service, {});
        QCOMPARE(store->entries().value(QStringLiteral("bookmark_version")), QVariant(qint64(2)));
        QVERIFY(!store->entries().contains(QStringLiteral("last_folder_bookmark")));
    }

    void migrationDropsBookmarksOfOlderReleases_data()
    {
        QTest::addColumn<QVariant>("storedVersion");
        QTest::addColumn<bool>("bookmarkKept");
        // The limit is version 2: anything lower, or no version at all, loses the bookmark, while
        // 2 and above keep it.
        QTest::newRow("version absent") << QVariant() << false;
        QTest::newRow("version 1") << QVariant(qint64(1)) << false;
        QTest::newRow("version 2") << QVariant(qint64(2)) << true;
        QTest::newRow("version 3") << QVariant(qint64(3)) << true;
    }

    void migrationDropsBookmarksOfOlderReleases()
    {
        QFETCH(QVariant, storedVersion);
        QFETCH(bool, bookmarkKept);
        QVariantMap entries{{QStringLiteral("last_folder"), QStringLiteral("/photos/2011")},
                            {QStringLiteral("last_folder_bookmark"), QStringLiteral("b2xk")}};
        if (storedVersion.isValid())
            entries.insert(QStringLiteral("bookmark_version"), storedVersion);

        PreferencesService service;
        auto store = initialised(service, entries);

        // Only the bookmark may go. The folder path next to it has to survive the migration, both
        // in the service and in the store.
        QCOMPARE(service.lastFolder(), std::optional<QString>(QStringLiteral("/photos/2011")));
        QCOMPARE(service.lastFolderBookmark().has_value(), bookmarkKept);
        QCOMPARE(store->entries().contains(QStringLiteral("last_folder_bookmark")), bookmarkKept);
        // At least 2, not exactly 2, because one row starts from version 3.
        QVERIFY(store->entries().value(QStringLiteral("bookmark_version")).toLongLong() >= 2);
        QCOMPARE(store->entries().value(QStringLiteral("last_folder")),
                 QVariant(QStringLiteral("/photos/2011")));
    }

    void initTwiceIsAnError()
    {
        PreferencesService service;
        auto store = initialised(service, {});
        QVERIFY(service.isInitialised());
        // The error comes out of the awaited task, hence the throws() helper. Passing the same
        // store again makes no difference: a second init is refused.
        QVERIFY(throws<std::logic_error>(service.init(store)));
    }

    void unreadableStoreFailsInit()
    {
        PreferencesService service;
        auto store = std::make_shared<MemoryPreferenceStore>();
        // Makes loading fail, which init has to report as a runtime_error rather than start as if
        // the store were empty.
        store->failLoad();
        QVERIFY(throws<std::runtime_error>(service.init(store)));
        QCOMPARE(service.thumbnailScale(), qint64(1)); // still answers with defaults
    }

    void settersWriteTheirKeyWithItsType_data()
    {
        QTest::addColumn<Setter>("setter");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<Getter>("getter");
        auto row = [](const char *key, Setter setter, QVariant stored, Getter getter) {
            QTest::newRow(key) << setter << QString::fromLatin1(key) << stored << getter;
        };
        using S = PreferencesService &;
        using P = const PreferencesService &;
        const QString path = QStringLiteral("/home/me/Pictures/Ålesund 2011");
        // The path is captured by copy because the setter runs in the test function, after this
        // data function and its local variables are gone.
        row("last_folder", [=](S p) { p.setLastFolder(path); }, path,
            [](P p) { return orNull(p.lastFolder()); });
        // The setter is given a plain int, yet the stored value has to be a qint64; the test
        // compares the types as well.
        row("thumbnail_scale", [](S p) { p.setThumbnailScale(4); }, qint64(4),
            [](P p) { return QVariant(p.thumbnailScale()); });
        row("app_theme", [](S p) { p.setAppTheme(QStringLiteral("golden")); },
            QStringLiteral("golden"), [](P p) { return QVariant(p.appTheme()); });
        row("sort_direction", [](S p) { p.setSortDirection(QStringLiteral("descending")); },
            QStringLiteral("descending"), [](P p) { return orNull(p.sortDirection()); });
        row("location_buckets_visible", [](S p) { p.setLocationBucketsVisible(true); }, true,
            [](P p) { return QVariant(p.locationBucketsVisible()); });
        row("prepend_date", [](S p) { p.setPrependDate(false); }, false,
            [](P p) { return QVariant(p.prependDate()); });
        // Minus 86400 seconds is one day back: negative offsets have to be kept as they are.
        row("file_date_drag_offset_seconds",
            [](S p) { p.setFileDateDragOffsetSeconds(-86400); }, qint64(-86400),
            [](P p) { return QVariant(p.fileDateDragOffsetSeconds()); });
        // The model name is free text, stored without being checked against known models.
        row("ai_model", [](S p) { p.setAiModel(QStringLiteral("anything at all")); },
            QStringLiteral("anything at all"), [](P p) { return QVariant(p.aiModel()); });
        row("ai_batch_size", [](S p) { p.setAiBatchSize(5); }, qint64(5),
            [](P p) { return QVariant(p.aiBatchSize()); });
        row("person_profiles", [](S p) { p.setPersonProfiles(QStringLiteral("[]")); },
            QStringLiteral("[]"), [](P p) { return orNull(p.personProfiles()); });
    }

    void settersWriteTheirKeyWithItsType()
    {
        QFETCH(Setter, setter);
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(Getter, getter);
        PreferencesService service;
        auto store = initialised(service, {});
        // Nothing is awaited between the setter and the checks, so both the service and this store
        // must hold the value as soon as the setter returns.
        setter(service);
        // Readers see the value at once; the store got it with the table's type.
        QCOMPARE(getter(service), stored);
        QCOMPARE(store->entries().value(key), stored);
        // Variants holding different number types compare equal when the numbers do, so the int 4
        // would pass the check above. Only comparing the types tells it from a qint64.
        QCOMPARE(store->entries().value(key).metaType(), stored.metaType());
    }

    void settingAbsentProfilesRemovesTheKey()
    {
        PreferencesService service;
        auto store = initialised(
            service, {{QStringLiteral("person_profiles"), QStringLiteral("[{\"name\":\"Ann\"}]")}});
        QCOMPARE(JsonList::count(service.personProfiles()), 1);
        // Setting no value deletes the entry instead of storing an empty text, and counting an
        // absent list gives 0.
        service.setPersonProfiles(std::nullopt);
        QVERIFY(!service.personProfiles());
        QVERIFY(!store->entries().contains(QStringLiteral("person_profiles")));
        QCOMPARE(JsonList::count(service.personProfiles()), 0);
    }

    void genericRemoveTakesTheKeyAway()
    {
        PreferencesService service;
        auto store = initialised(
            service, {{QStringLiteral("anthropic_api_key"), QStringLiteral("sk-test")}});
        QCOMPARE(service.getString(QStringLiteral("anthropic_api_key")),
                 std::optional<QString>(QStringLiteral("sk-test")));
        // Unlike the setters, remove() returns a task, and the test waits for it before looking at
        // the service and the store.
        QCoro::waitFor(service.remove(QStringLiteral("anthropic_api_key")));
        QVERIFY(!service.getString(QStringLiteral("anthropic_api_key")));
        QVERIFY(!store->entries().contains(QStringLiteral("anthropic_api_key")));
    }

    void truncatedListReadsEmptyAndStaysStored()
    {
        PreferencesService service;
        auto store = initialised(service, {{QStringLiteral("date_buckets"), kTruncated}});
        QVERIFY(JsonList::read<Named>(service.dateBuckets()).isEmpty());
        QCOMPARE(service.dateBuckets(), std::optional<QString>(kTruncated));
        QCOMPARE(store->entries().value(QStringLiteral("date_buckets")), QVariant(kTruncated));
        // Reading a damaged list gives no elements but must not write that empty result back, or
        // the text still in the store would be lost.
        QVERIFY(!store->log().contains(QStringLiteral("write date_buckets")));
    }

    void jsonListReading_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QStringList>("expected");
        const QStringList both{QStringLiteral("2011"), QStringLiteral("2012")};
        QTest::newRow("absent") << QVariant() << QStringList();
        QTest::newRow("empty array") << QVariant(QStringLiteral("[]")) << QStringList();
        QTest::newRow("two elements")
            << QVariant(QStringLiteral("[{\"name\":\"2011\"},{\"name\":\"2012\"}]")) << both;
        QTest::newRow("spaces and extra fields")
            << QVariant(QStringLiteral(" [ {\"x\":1, \"name\":\"2011\"}, {\"name\":\"2012\"} ] "))
            << both;
        QTest::newRow("truncated") << QVariant(kTruncated) << QStringList();
        QTest::newRow("empty text") << QVariant(QString()) << QStringList();
        QTest::newRow("not json") << QVariant(QStringLiteral("2011, 2012")) << QStringList();
        QTest::newRow("object, not array")
            << QVariant(QStringLiteral("{\"name\":\"2011\"}")) << QStringList();
        // One bad element empties the whole list: "2011" is valid here and in the rows below, but
        // is not returned alone.
        QTest::newRow("element not an object")
            << QVariant(QStringLiteral("[{\"name\":\"2011\"},\"2012\"]")) << QStringList();
        QTest::newRow("field of wrong type")
            << QVariant(QStringLiteral("[{\"name\":\"2011\"},{\"name\":2012}]")) << QStringList();
        QTest::newRow("field missing")
            << QVariant(QStringLiteral("[{\"name\":\"2011\"},{}]")) << QStringList();
    }

    void jsonListReading()
    {
        QFETCH(QVariant, stored);
        QFETCH(QStringList, expected);
        // Keeps the first row, with no text at all, apart from the one with an empty text; both
        // have to read as an empty list.
        const std::optional<QString> text =
            stored.isValid() ? std::optional<QString>(stored.toString()) : std::nullopt;
        QCOMPARE(names(JsonList::read<Named>(text)), expected);
    }

    void jsonListWritingIsCompactAndKeepsOrder()
    {
        const QList<Named> list{{QStringLiteral("Zoë")}, {QStringLiteral("Al \"the\" Pal")}};
        const QString text = JsonList::write(list);
        // No spaces between the tokens, the ë left as it is rather than escaped, and the inner
        // quotes escaped with a backslash.
        const QString expected =
            QStringLiteral("[{\"name\":\"Zoë\",\"age\":3},{\"name\":\"Al \\\"the\\\" Pal\",\"age\":3}]");
        QCOMPARE(text, expected);
        // Reading back what was written gives the same names in the same order, quotes and accents
        // included. An empty list is written as "[]", which reads as empty again.
        QCOMPARE(names(JsonList::read<Named>(text)), names(list));
        QCOMPARE(JsonList::write(QList<Named>()), QStringLiteral("[]"));
    }
};

} // namespace tarvik_tests::preferences_service_test

TARVIK_TEST_GUILESS_MAIN(tarvik_tests::preferences_service_test::PreferencesServiceTest)
#include "preferences_service_test.moc"
