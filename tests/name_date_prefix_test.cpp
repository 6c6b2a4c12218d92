/*
 * Runs a table of file names through the code that reads, replaces and removes a leading date. For
 * each row, dated puts the label in place of the date or in front of the name, stripped takes the
 * date and its separator off, and of tells how fine the date was. The result of dated is then read
 * once more, which shows that the label can be recovered from the new name.
 */
#include "models/name_date_prefix.h"
#include "support/test_main.h"

#include <QTest>

namespace tarvik_tests::name_date_prefix_test {

using namespace tarvik;

class NameDatePrefixTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A date at the start of a name is replaced whole, with its own separator
    // kept, or the name is taken whole: never cut inside a date.
    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("label");   // the date to give the name
        QTest::addColumn<QString>("dated");
        QTest::addColumn<QString>("stripped");
        QTest::addColumn<int>("granularity"); // -1: no date read

        // Kept as int so that one column can hold both a granularity and the -1 for no date.
        const int day = int(DateGranularity::day);
        const int month = int(DateGranularity::month);
        const int year = int(DateGranularity::year);

        QTest::newRow("day, space") << "2024-12-31 eve.jpg" << "2025-01-01"
                                    << "2025-01-01 eve.jpg" << "eve.jpg" << day;
        QTest::newRow("day, space, month end") << "2024-03-31 trip.jpg" << "2024-04-01"
                                               << "2024-04-01 trip.jpg" << "trip.jpg" << day;
        QTest::newRow("month, space") << "2024-12 month.jpg" << "2025-01"
                                      << "2025-01 month.jpg" << "month.jpg" << month;
        QTest::newRow("same date, space") << "2024-04-01 trip.jpg" << "2024-04-01"
                                          << "2024-04-01 trip.jpg" << "trip.jpg" << day;
        QTest::newRow("day, underscore") << "2024-12-31_party.jpg" << "2025-01-01"
                                         << "2025-01-01_party.jpg" << "party.jpg" << day;
        QTest::newRow("our own separator") << "2024-12-31 - eve.jpg" << "2025-01-01"
                                           << "2025-01-01 - eve.jpg" << "eve.jpg" << day;
        QTest::newRow("hyphen alone") << "2019-05-12-Beach.jpg" << "2019-05-13"
                                      << "2019-05-13-Beach.jpg" << "Beach.jpg" << day;
        // A day is the last part a date can have, so the second-last hyphen rule does not apply:
        // "-1" is a separator and a rest, and stripping leaves "1.jpg".
        QTest::newRow("hyphen and a number after a day")
            << "2019-05-12-1.jpg" << "2019-05-13" << "2019-05-13-1.jpg" << "1.jpg" << day;
        // The whole run of space, tab, hyphen and space is one separator. It is copied unchanged
        // behind the new label, even though "2020" is shorter than the date it replaces.
        QTest::newRow("spaces and tab around the hyphen")
            << "2019-05-12 \t- Beach.jpg" << "2020" << "2020 \t- Beach.jpg" << "Beach.jpg" << day;
        // The granularity describes the date found in the old name, here a year, not the finer
        // label that replaces it.
        QTest::newRow("a finer date for a year")
            << "2019 - Beach.jpg" << "2019-05-12" << "2019-05-12 - Beach.jpg" << "Beach.jpg"
            << year;
        QTest::newRow("time after a space")
            << "2024-12-31 23.30.00.jpg" << "2025-01-01" << "2025-01-01 23.30.00.jpg"
            << "23.30.00.jpg" << day;
        // Stripping would leave only ".jpg", so the name comes back unchanged, while replacing the
        // date still works.
        QTest::newRow("the date is the whole stem")
            << "2024-12-31.jpg" << "2025-01-01" << "2025-01-01.jpg" << "2024-12-31.jpg" << day;
        QTest::newRow("the date is the whole name")
            << "2024-12-31" << "2025-01-01" << "2025-01-01" << "2024-12-31" << day;
        // The bracket ends the date but is no separator. The date can be replaced, yet stripped
        // leaves the name as it is.
        QTest::newRow("a bracket after the date")
            << "2024-12-31(2).jpg" << "2025-01-01" << "2025-01-01(2).jpg" << "2024-12-31(2).jpg"
            << day;
        QTest::newRow("year out of the name range still strips")
            << "1799 - Old.jpg" << "2019" << "2019 - Old.jpg" << "Old.jpg" << year;

        // Not a date we can read whole: the name keeps it and gets ours in front.
        QTest::newRow("compact date") << "20190512_x.jpg" << "2019-05-12"
                                      << "2019-05-12 - 20190512_x.jpg" << "20190512_x.jpg" << -1;
        // Reading just the month "2024-12" here would turn the name into "2024-12-04-3 x.jpg", so
        // a date followed by a hyphen and a lone digit counts as no date.
        QTest::newRow("one-digit day") << "2024-12-3 x.jpg" << "2024-12-04"
                                       << "2024-12-04 - 2024-12-3 x.jpg" << "2024-12-3 x.jpg" << -1;
        QTest::newRow("one-digit month") << "2024-1 x.jpg" << "2024"
                                         << "2024 - 2024-1 x.jpg" << "2024-1 x.jpg" << -1;
        // The first ten characters look like a day, but another digit follows. Replacing them by
        // "2024" would give "20241 x.jpg".
        QTest::newRow("three-digit day") << "2024-12-311 x.jpg" << "2024"
                                         << "2024 - 2024-12-311 x.jpg" << "2024-12-311 x.jpg" << -1;
        QTest::newRow("ISO time run into the date")
            << "2024-12-31T23-30.jpg" << "2025-01-01" << "2025-01-01 - 2024-12-31T23-30.jpg"
            << "2024-12-31T23-30.jpg" << -1;
        QTest::newRow("letters run into a year") << "2019trip.jpg" << "2019"
                                                 << "2019 - 2019trip.jpg" << "2019trip.jpg" << -1;
        QTest::newRow("no date") << "IMG_0001.JPG" << "2019" << "2019 - IMG_0001.JPG"
                                 << "IMG_0001.JPG" << -1;
        // These characters count as digits in Unicode, and QChar::isDigit accepts them, but a date
        // must be written in ASCII digits.
        QTest::newRow("full-width digits")
            << QString::fromUtf8("\uff12\uff10\uff11\uff19 - x") << "2019"
            << QString::fromUtf8("2019 - \uff12\uff10\uff11\uff19 - x")
            << QString::fromUtf8("\uff12\uff10\uff11\uff19 - x") << -1;
        // Shorter than a four-digit year, so reading must stop at the end of the name.
        QTest::newRow("too short") << "201" << "2019" << "2019 - 201" << "201" << -1;
    }

    void names()
    {
        QFETCH(QString, name);
        QFETCH(QString, label);
        QFETCH(QString, dated);
        QFETCH(QString, stripped);
        QFETCH(int, granularity);

        QCOMPARE(NameDatePrefix::dated(name, label), dated);
        QCOMPARE(NameDatePrefix::stripped(name), stripped);
        // Empty when the name starts with no readable date, which the next line maps to -1.
        const auto prefix = NameDatePrefix::of(name);
        QCOMPARE(prefix ? int(prefix->granularity()) : -1, granularity);
        // Reading the new name back finds the new date whole.
        const auto again = NameDatePrefix::of(dated);
        QVERIFY(again);
        // The length covers the date without its separator: for "2025-01-01_party.jpg" it is 10,
        // and the first ten characters are the label.
        QCOMPARE(dated.left(again->dateLength()), label);
    }
};

} // namespace tarvik_tests::name_date_prefix_test

TARVIK_TEST_GUILESS_MAIN(tarvik_tests::name_date_prefix_test::NameDatePrefixTest)
#include "name_date_prefix_test.moc"
