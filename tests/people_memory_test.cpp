// The people memory: the merge by lower-cased name and what is stored.

#include "services/ai/people_memory.h"
#include "services/platform/preferences_service.h"
#include "support/memory_preference_store.h"
#include "support/test_main.h"

#include <QTest>

namespace tarvik_tests::people_memory_test {

using namespace tarvik;

namespace {

// Each profile gets no aliases and the same fixed time, 2026-01-02 03:04:05, so results differ
// only by the arguments. rememberStoresTheMerge() spells this time out in the JSON it expects, so
// the two must change together.
PersonProfile person(const QString &name, const QString &description,
                     std::optional<QString> relationship = std::nullopt)
{
    return PersonProfile{name, description, {}, std::move(relationship),
                         QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))};
}

// "name:description" per profile, in order.
QStringList summary(const QList<PersonProfile> &profiles)
{
    // The relationship is added in brackets only when there is one, as in "Jorvi:short[brother]",
    // so a comparison also shows whether a merge kept or lost it.
    QStringList out;
    for (const PersonProfile &p : profiles)
        out << p.name + QLatin1Char(':') + p.description
                + (p.relationship ? QLatin1Char('[') + *p.relationship + QLatin1Char(']')
                                  : QString());
    return out;
}

} // namespace

// merged() checks the pure merge on lists in memory; rememberStoresTheMerge() sends the same rule
// through stored JSON and back. Qt Test runs each test once per row of the function with the same
// name plus _data.
class PeopleMemoryTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void merged_data()
    {
        QTest::addColumn<QList<PersonProfile>>("stored");
        QTest::addColumn<QList<PersonProfile>>("discovered");
        QTest::addColumn<QStringList>("expected");

        const PersonProfile jorvi = person("Jorvi", "short", QStringLiteral("brother"));
        const PersonProfile lissel = person("Lissel", "dark hair");
        // The stored relationship "brother" is not carried over: the expected text has no
        // brackets, since the discovered profile replaces the stored one in full, spelling
        // included. Only the position, before Lissel, comes from the old entry.
        QTest::newRow("JORVI replaces Jorvi whole, in Jorvi's place")
            << QList<PersonProfile>{jorvi, lissel}
            << QList<PersonProfile>{person("JORVI", "tall, grey later")}
            << QStringList{"JORVI:tall, grey later", "Lissel:dark hair"};
        QTest::newRow("new people go to the end")
            << QList<PersonProfile>{lissel}
            << QList<PersonProfile>{person("Asta", "red coat"), person("Bo", "beard")}
            << QStringList{"Lissel:dark hair", "Asta:red coat", "Bo:beard"};
        // Both names lower-case to "bo", so they are one person even with nothing stored, and the
        // later one gives both spelling and description.
        QTest::newRow("repeats among the discovered: the last wins")
            << QList<PersonProfile>{}
            << QList<PersonProfile>{person("bo", "young"), person("Bo", "old")}
            << QStringList{"Bo:old"};
        QTest::newRow("nothing discovered keeps the memory")
            << QList<PersonProfile>{jorvi} << QList<PersonProfile>{}
            << QStringList{"Jorvi:short[brother]"};
    }

    void merged()
    {
        QFETCH(QList<PersonProfile>, stored);
        QFETCH(QList<PersonProfile>, discovered);
        QFETCH(QStringList, expected);
        QCOMPARE(summary(PeopleMemory::merged(stored, discovered)), expected);
    }

    void rememberStoresTheMerge_data()
    {
        QTest::addColumn<QVariant>("stored"); // invalid: no preference
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("nothing stored") << QVariant() << QStringList{"JORVI:tall"};
        QTest::newRow("Jorvi stored") << QVariant(R"([{"name":"Jorvi","description":"short"},)"
                                                  R"({"name":"Asta","description":"red"}])")
                                      << QStringList{"JORVI:tall", "Asta:red"};
        QTest::newRow("not JSON is replaced") << QVariant("{oops") << QStringList{"JORVI:tall"};
        // Asta's element is valid by itself, but the numeric name beside it makes the whole stored
        // list count as unreadable, so she is gone from the result too.
        QTest::newRow("one bad element is replaced")
            << QVariant(R"([{"name":"Asta","description":"red"},{"name":7}])")
            << QStringList{"JORVI:tall"};
    }

    void rememberStoresTheMerge()
    {
        QFETCH(QVariant, stored);
        QFETCH(QStringList, expected);

        QVariantMap entries;
        // An invalid variant leaves the key out of the store altogether, which is a different case
        // from a key with unreadable text.
        if (stored.isValid())
            entries.insert("person_profiles", stored);
        PreferencesService preferences;
        QCoro::waitFor(preferences.init(std::make_shared<MemoryPreferenceStore>(entries)));
        PeopleMemory memory(preferences);
        memory.remember({person("JORVI", "tall")});
        QCOMPARE(summary(memory.profiles()), expected);
        // Stored as the profiles' own JSON, without a null relationship.
        const QString text = preferences.personProfiles().value_or(QString());
        // Only the start is compared, because Asta's element follows in one row. The brace
        // straight after lastUpdated is what shows that no relationship field was written.
        QVERIFY(text.startsWith(R"([{"name":"JORVI","description":"tall","aliases":[],)"
                                R"("lastUpdated":"2026-01-02T03:04:05.000"})"));
    }
};

} // namespace tarvik_tests::people_memory_test

TARVIK_TEST_MAIN(tarvik_tests::people_memory_test::PeopleMemoryTest)
#include "people_memory_test.moc"
