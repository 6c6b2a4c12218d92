/*
 * Checks the value types for places: reading coordinates from text, printing them, converting to
 * and from degree, minute and second fractions, and storing them as JSON alone or in named lists.
 * The tests work on plain values without files, windows or shared state, so their order does not
 * matter. Two rules run through them: locations are equal when they agree to six decimals,
 * whatever their altitude, and malformed input gives an empty result instead of a partial one.
 */
#include "models/gps_location.h"
#include "models/json_list.h"
#include "models/location_bucket.h"
#include "support/test_main.h"

#include <QSet>
#include <QTest>

#include <algorithm>

namespace tarvik_tests::gps_location_test {

using namespace tarvik;

using OptDouble = std::optional<double>;
} // namespace tarvik_tests::gps_location_test

// Lets the optional serve as a test data column. The macro has to stand outside any namespace and
// before the first use of the type, which is why the namespace is closed and opened again around
// it.
Q_DECLARE_METATYPE(tarvik_tests::gps_location_test::OptDouble)

namespace tarvik_tests::gps_location_test {

class GpsLocationTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // In rows that must not parse the numbers are only fillers; parse() returns before it would
    // compare them.
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("parses");
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::addColumn<OptDouble>("altitude");

        QTest::newRow("pair") << "48.8584, 2.2945" << true << 48.8584 << 2.2945 << OptDouble();
        QTest::newRow("with altitude") << "48.8584,2.2945,35" << true << 48.8584 << 2.2945 << OptDouble(35);
        // The limits themselves are valid: latitude from -90 to 90, longitude from -180 to 180.
        QTest::newRow("bounds") << "-90, 180" << true << -90.0 << 180.0 << OptDouble();
        // Blanks around the text and the comma are ignored, and 1.5e1 is 15.
        QTest::newRow("signs and exponent") << " +1.5e1 , -2E-1 " << true << 15.0 << -0.2 << OptDouble();
        QTest::newRow("leading dot") << ".5, 5." << true << 0.5 << 5.0 << OptDouble();
        QTest::newRow("negative altitude") << "1, 2, -10.5" << true << 1.0 << 2.0 << OptDouble(-10.5);
        QTest::newRow("one number") << "48.8584" << false << 0.0 << 0.0 << OptDouble();
        QTest::newRow("four numbers") << "1, 2, 3, 4" << false << 0.0 << 0.0 << OptDouble();
        QTest::newRow("latitude 91") << "91, 0" << false << 0.0 << 0.0 << OptDouble();
        QTest::newRow("longitude -180.5") << "0, -180.5" << false << 0.0 << 0.0 << OptDouble();
        // Well-formed as a number, but 1e2 is 100 and so beyond 90: the range applies to the value
        // and not to its spelling.
        QTest::newRow("exponent out of range") << "1e2, 3" << false << 0.0 << 0.0 << OptDouble();
        // A bad altitude rejects the whole text; it is not dropped to save the pair.
        QTest::newRow("word altitude") << "48.8584, 2.2945, high" << false << 0.0 << 0.0 << OptDouble();
        QTest::newRow("no number") << "Eiffel Tower" << false << 0.0 << 0.0 << OptDouble();
        // The commas split this into the four pieces 48, 8584, 2 and 2945, which is one too many.
        QTest::newRow("decimal commas") << "48,8584, 2,2945" << false << 0.0 << 0.0 << OptDouble();
        // Here there are three pieces, as for a place with altitude, but the middle one is "8584;
        // 2" and not a number.
        QTest::newRow("decimal commas, semicolon") << "48,8584; 2,2945" << false << 0.0 << 0.0 << OptDouble();
        QTest::newRow("empty piece") << "48.8584, " << false << 0.0 << 0.0 << OptDouble();
        // Comparisons with NaN are false, so a test for "too small or too large" alone would let
        // it through.
        QTest::newRow("nan") << "nan, 0" << false << 0.0 << 0.0 << OptDouble();
        QTest::newRow("infinite altitude") << "0, 0, inf" << false << 0.0 << 0.0 << OptDouble();
        QTest::newRow("hex") << "0x10, 0" << false << 0.0 << 0.0 << OptDouble();
        QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("\u0661, 2") << false << 0.0
                                             << 0.0 << OptDouble();
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, parses);
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        QFETCH(OptDouble, altitude);
        const auto location = GpsLocation::tryParse(text);
        // Compared first, so that a wrong outcome is reported before the optional is opened.
        QCOMPARE(location.has_value(), parses);
        if (!location)
            return;
        QCOMPARE(location->latitude(), latitude);
        QCOMPARE(location->longitude(), longitude);
        QCOMPARE(location->altitude(), altitude);
    }

    void labels_data()
    {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("dms");
        // The fraction 0.8584 is 51.504 minutes, and 0.504 minutes are 30.24 seconds, shown as
        // 30.2.
        QTest::newRow("Paris") << 48.8584 << 2.2945 << "48.858400, 2.294500"
                               << QString::fromUtf8("48°51′30.2″N, 2°17′40.2″E");
        // The sign moves into the letter: -33.8568 is printed from its absolute value and marked
        // S.
        QTest::newRow("Sydney") << -33.8568 << 151.2153 << "-33.856800, 151.215300"
                                << QString::fromUtf8("33°51′24.5″S, 151°12′55.1″E");
        // Zero counts as north and east. Minutes are padded to two digits, seconds are not.
        QTest::newRow("origin") << 0.0 << 0.0 << "0.000000, 0.000000"
                                << QString::fromUtf8("0°00′0.0″N, 0°00′0.0″E");
        QTest::newRow("west") << 40.0 << -74.5 << "40.000000, -74.500000"
                              << QString::fromUtf8("40°00′0.0″N, 74°30′0.0″W");
        // Seconds round to 60.0 without carrying into the minutes.
        QTest::newRow("seconds round up") << 10.99999 << 0.0 << "10.999990, 0.000000"
                                          << QString::fromUtf8("10°59′60.0″N, 0°00′0.0″E");
    }

    void labels()
    {
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        QFETCH(QString, label);
        QFETCH(QString, dms);
        const GpsLocation location(latitude, longitude);
        QCOMPARE(location.label(), label);
        QCOMPARE(location.dmsLabel(), dms);
    }

    void rationals()
    {
        // Degrees and minutes are whole numbers over 1, and the seconds carry four decimals: 30.24
        // becomes 302400/10000.
        const auto paris = GpsLocation::decimalToDmsRationals(48.8584);
        const std::array<GpsRational, 3> expected{GpsRational{48, 1}, GpsRational{51, 1},
                                                  GpsRational{302400, 10000}};
        QVERIFY(paris == expected);
        // The sign is lost in the fractions, so the N, S, E or W letter has to be kept beside them
        // to get the value back.
        QVERIFY(GpsLocation::decimalToDmsRationals(-48.8584) == expected);

        QVariantList values;
        for (const GpsRational &r : expected)
            values << QVariant::fromValue(r);
        // The way back adds 48, 51/60 and 30.24/3600, which need not give the very same double,
        // hence the fuzzy comparison.
        QVERIFY(qFuzzyCompare(GpsLocation::dmsRationalsToDecimal(values, QStringLiteral("N")), 48.8584));
        QVERIFY(qFuzzyCompare(GpsLocation::dmsRationalsToDecimal(values, QStringLiteral("S")), -48.8584));
        QVERIFY(qFuzzyCompare(GpsLocation::dmsRationalsToDecimal(values, QStringLiteral("W")), -48.8584));
        // Only the capital letter turns the sign; a lower-case "s" leaves the value positive.
        QVERIFY(qFuzzyCompare(GpsLocation::dmsRationalsToDecimal(values, QStringLiteral("s")), 48.8584));
        // With fewer than three values the result is 0.0, not the degrees and minutes that are
        // there.
        QCOMPARE(GpsLocation::dmsRationalsToDecimal(values.mid(0, 2), QStringLiteral("N")), 0.0);
        // Integers, doubles and texts may be mixed, and values after the third are ignored: 10 +
        // 30/60 + 36/3600 is 10.51.
        QCOMPARE(GpsLocation::dmsRationalsToDecimal(
                     QVariantList{10, 30.0, QStringLiteral("36"), 99}, QStringLiteral("E")),
                 10.51);
    }

    void rationalToDouble_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<double>("expected");
        QTest::newRow("integer") << QVariant(7) << 7.0;
        QTest::newRow("double") << QVariant(2.5) << 2.5;
        QTest::newRow("rational") << QVariant::fromValue(GpsRational{3, 4}) << 0.75;
        // Gives 0.0 instead of dividing by zero, the same result as for a bad text or a null.
        QTest::newRow("zero denominator") << QVariant::fromValue(GpsRational{3, 0}) << 0.0;
        QTest::newRow("text") << QVariant(QStringLiteral("1.5")) << 1.5;
        QTest::newRow("bad text") << QVariant(QStringLiteral("abc")) << 0.0;
        QTest::newRow("null") << QVariant() << 0.0;
    }

    void rationalToDouble()
    {
        QFETCH(QVariant, value);
        QFETCH(double, expected);
        QCOMPARE(GpsLocation::rationalToDouble(value), expected);
    }

    void equalityOnSixDecimals()
    {
        // The difference of 0.0000001° vanishes at six decimals, while the 0.000001° tried below
        // still counts.
        QCOMPARE(GpsLocation(48.8584001, 2.2945), GpsLocation(48.8584, 2.2945));
        QCOMPARE(GpsLocation(48.8584, 2.2945, 10), GpsLocation(48.8584, 2.2945));
        QVERIFY(GpsLocation(48.858401, 2.2945) != GpsLocation(48.8584, 2.2945));
        // Equal values must have equal hashes, so the hash has to round in the same way and leave
        // the altitude out; otherwise the set below could keep both.
        QCOMPARE(qHash(GpsLocation(48.8584001, 2.2945, 3)), qHash(GpsLocation(48.8584, 2.2945)));
        const QSet<GpsLocation> set{GpsLocation(1, 2), GpsLocation(1.0000001, 2, 5)};
        QCOMPARE(set.size(), 1);
    }

    void locationJson()
    {
        const GpsLocation withAltitude(48.8584, 2.2945, 35);
        // Keys keep the order in which they were added, and whole numbers are written with a
        // decimal point, as 35.0.
        QCOMPARE(QString::fromStdString(withAltitude.toJson().dump()),
                 QStringLiteral(R"({"latitude":48.8584,"longitude":2.2945,"altitude":35.0})"));
        // Without an altitude the key is left out, not written as null. Reading accepts both
        // forms.
        QCOMPARE(QString::fromStdString(GpsLocation(1.5, 2).toJson().dump()),
                 QStringLiteral(R"({"latitude":1.5,"longitude":2.0})"));
        const auto fromIntegers = GpsLocation::fromJson(
            nlohmann::ordered_json::parse(R"({"latitude":48,"longitude":2,"altitude":null})"));
        QVERIFY(fromIntegers);
        QCOMPARE(fromIntegers->latitude(), 48.0);
        QVERIFY(!fromIntegers->altitude());
        const auto back = GpsLocation::fromJson(withAltitude.toJson());
        // Checked on its own, because comparing the two locations would not notice a lost
        // altitude.
        QCOMPARE(back->altitude(), std::optional<double>(35));
    }

    void bucketOrderAndEquality()
    {
        const GpsLocation place(1, 2);
        const LocationBucket lower(QStringLiteral("beach"), place);
        const LocationBucket upper(QStringLiteral("Beach"), place);
        QVERIFY(lower != upper);
        // Order ignores case but equality does not, so a result of 0 does not mean that two
        // buckets are the same.
        QCOMPARE(lower.compareTo(upper), 0);
        // By character codes "Banana" would come first, as capitals sort before small letters.
        QVERIFY(LocationBucket(QStringLiteral("apple"), place)
                    .compareTo(LocationBucket(QStringLiteral("Banana"), place)) < 0);
        QCOMPARE(LocationBucket(QStringLiteral("a"), GpsLocation(1.0000001, 2)),
                 LocationBucket(QStringLiteral("a"), place));
        QCOMPARE(lower.subtitle(), QStringLiteral("1.000000, 2.000000"));
    }

    // The list is read as a whole or not at all: one damaged entry makes the result empty, even
    // when the others are good.
    void storedList_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::newRow("valid") << R"([{"name":"Home","location":{"latitude":1,"longitude":2}}])" << 1;
        QTest::newRow("truncated") << R"([{"name":"Home","location":{"latitude":1,"longitude":2}})" << 0;
        QTest::newRow("name missing") << R"([{"location":{"latitude":1,"longitude":2}}])" << 0;
        QTest::newRow("name a number") << R"([{"name":5,"location":{"latitude":1,"longitude":2}}])" << 0;
        QTest::newRow("location missing") << R"([{"name":"Home"}])" << 0;
        // Numbers must be JSON numbers here, unlike in rationalToDouble, which also converts
        // texts.
        QTest::newRow("latitude as text") << R"([{"name":"Home","location":{"latitude":"1","longitude":2}}])" << 0;
        QTest::newRow("altitude as text") << R"([{"name":"H","location":{"latitude":1,"longitude":2,"altitude":"x"}}])" << 0;
        QTest::newRow("one bad of two") << R"([{"name":"A","location":{"latitude":1,"longitude":2}},{"name":"B"}])" << 0;
    }

    void storedList()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QCOMPARE(JsonList::read<LocationBucket>(text).size(), count);
    }

    void storedListRoundTrip()
    {
        // The quotation marks must be escaped in the JSON and the accented letters must survive
        // the encoding, so the first name tries both.
        const QList<LocationBucket> list{
            LocationBucket(QString::fromUtf8("Café \"Zürich\""), GpsLocation(47.3769, 8.5417, 408)),
            LocationBucket(QStringLiteral("Sydney"), GpsLocation(-33.8568, 151.2153))};
        const QString text = JsonList::write(list);
        QVERIFY(text.startsWith(QStringLiteral(R"([{"name":)")));
        const QList<LocationBucket> back = JsonList::read<LocationBucket>(text);
        QCOMPARE(back, list);
        // List equality ignores altitudes, so this one is compared separately.
        QCOMPARE(back[0].location().altitude(), std::optional<double>(408));
    }
};

} // namespace tarvik_tests::gps_location_test

TARVIK_TEST_GUILESS_MAIN(tarvik_tests::gps_location_test::GpsLocationTest)
#include "gps_location_test.moc"
