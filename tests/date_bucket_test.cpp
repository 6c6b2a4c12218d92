/*
 * Checks a date bucket as a plain value: which texts become a year, month or day, which date and
 * time each stands for, and how buckets compare, hash and turn into JSON. Most tests are tables,
 * where a function ending in _data fills the rows and the slot of the same name runs once per row.
 * The label links several of them, because the prefix for file names is built from it. Reading a
 * stored list is all or nothing: one bad entry makes the whole list empty.
 */
#include "models/date_bucket.h"
#include "models/json_list.h"
#include "support/test_main.h"

#include <QSet>
#include <QTest>

#include <algorithm>

namespace tarvik_tests::date_bucket_test {

using namespace tarvik;

using OptInt = std::optional<int>;
} // namespace tarvik_tests::date_bucket_test

Q_DECLARE_METATYPE(tarvik_tests::date_bucket_test::OptInt)

namespace tarvik_tests::date_bucket_test {

class DateBucketTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Rows that must be refused leave the label and granularity empty, since parse() returns
    // before it looks at them.
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("parses");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("granularity");

        QTest::newRow("year with spaces") << "  2019 \t" << true << "2019" << "year";
        // Both ends of the range are allowed: 1800 and 2100 parse, 1799 and 2101 do not.
        QTest::newRow("1800") << "1800" << true << "1800" << "year";
        QTest::newRow("2100") << "2100" << true << "2100" << "year";
        QTest::newRow("1799") << "1799" << false << "" << "";
        QTest::newRow("2101") << "2101" << false << "" << "";
        QTest::newRow("month") << "2019-07" << true << "2019-07" << "month";
        // The range from 1800 to 2100 holds only for a year on its own. With a month or a day,
        // 1700 and even 0999 are accepted.
        QTest::newRow("month out of year range") << "1700-01" << true << "1700-01" << "month";
        QTest::newRow("month 13") << "2019-13" << false << "" << "";
        QTest::newRow("month 00") << "2019-00" << false << "" << "";
        QTest::newRow("day") << "2019-07-04" << true << "2019-07-04" << "day";
        QTest::newRow("day 00") << "2019-07-00" << false << "" << "";
        QTest::newRow("day 32") << "2019-07-32" << false << "" << "";
        // Month and day need two digits each, and the separator has to be a hyphen.
        QTest::newRow("single digits") << "2019-7-4" << false << "" << "";
        QTest::newRow("slashes") << "2019/07/04" << false << "" << "";
        QTest::newRow("empty") << "" << false << "" << "";
        QTest::newRow("decade") << "1990s" << false << "" << "";
        // The year is kept as a number, so the leading zero is lost in the label.
        QTest::newRow("year 999") << "0999-01-01" << true << "999-01-01" << "day";
        // The day is only checked against 1 to 31, not against the length of the month;
        // defaultDateTime() carries the extra days over.
        QTest::newRow("Feb 31 accepted") << "2023-02-31" << true << "2023-02-31" << "day";
        // Trimming removes white space only at the ends, so the line break in the middle stays and
        // the text is refused.
        QTest::newRow("trailing newline inside") << "2019\nx" << false << "" << "";
        // These characters spell 2019 and are digits in Unicode, but only the ASCII digits 0 to 9
        // count.
        QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("\u0662\u0660\u0661\u0669")
                                             << false << "" << "";
        QTest::newRow("five digits") << "20190" << false << "" << "";
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, parses);
        QFETCH(QString, label);
        QFETCH(QString, granularity);
        const auto bucket = DateBucket::tryParse(text);
        QCOMPARE(bucket.has_value(), parses);
        if (!bucket)
            return;
        QCOMPARE(bucket->label(), label);
        // The prefix is the label plus " - ", so the bucket 2019-07 gives "2019-07 - ".
        QCOMPARE(bucket->datePrefix(), label + QStringLiteral(" - "));
        QCOMPARE(dateGranularityName(bucket->granularity()), granularity);
    }

    void defaultDateTime_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        // A bucket without a day gets a point near the middle of its span: 1 July at 12:00 for a
        // year, the 15th at 14:00 for a month. A day bucket gets 14:00.
        QTest::newRow("year") << "2019" << QDateTime(QDate(2019, 7, 1), QTime(12, 0));
        QTest::newRow("month") << "2019-07" << QDateTime(QDate(2019, 7, 15), QTime(14, 0));
        QTest::newRow("day") << "2019-07-04" << QDateTime(QDate(2019, 7, 4), QTime(14, 0));
        // February 2023 has 28 days, so the 31st lies 31 - 28 = 3 days into March.
        QTest::newRow("Feb 31 carries") << "2023-02-31" << QDateTime(QDate(2023, 3, 3), QTime(14, 0));
        QTest::newRow("year 999") << "0999-01-01" << QDateTime(QDate(999, 1, 1), QTime(14, 0));
    }

    void defaultDateTime()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const QDateTime actual = DateBucket::tryParse(text)->defaultDateTime();
        // Date, time and time spec are compared one by one, so a failure shows which part is
        // wrong. The result has to be in local time.
        QCOMPARE(actual.date(), expected.date());
        QCOMPARE(actual.time(), expected.time());
        QCOMPARE(actual.timeSpec(), Qt::LocalTime);
    }

    void sortsYearBeforeItsMonthsAndDays()
    {
        QList<DateBucket> buckets{DateBucket(2019, 5), DateBucket(2019), DateBucket(2018, 12, 31),
                                  DateBucket(2019, 5, 1)};
        // A missing month or day sorts before any given one, so 2019 comes before 2019-05, and
        // that before 2019-05-01. compareTo() has to give a consistent order, which std::sort
        // requires.
        std::sort(buckets.begin(), buckets.end(),
                  [](const DateBucket &a, const DateBucket &b) { return a.compareTo(b) < 0; });
        QStringList labels;
        for (const DateBucket &b : buckets)
            labels << b.label();
        QCOMPARE(labels, (QStringList{"2018-12-31", "2019", "2019-05", "2019-05-01"}));
        QCOMPARE(DateBucket(2019, 5).compareTo(DateBucket(2019, 5)), 0);
    }

    void equalityAndHash()
    {
        QCOMPARE(DateBucket(2019, 7), *DateBucket::tryParse(QStringLiteral("2019-07")));
        QVERIFY(DateBucket(2019) != DateBucket(2019, 7));
        QVERIFY(DateBucket(2019, 7) != DateBucket(2019, 7, 1));
        // A day without a month is not a bucket of its own.
        QCOMPARE(DateBucket(2019, std::nullopt, 5), DateBucket(2019));
        // The same month is put in twice, so three entries leave two. This works only while equal
        // buckets have equal hashes.
        QSet<DateBucket> set{DateBucket(2019), DateBucket(2019, 7), DateBucket(2019, 7)};
        QCOMPARE(set.size(), 2);
        QVERIFY(set.contains(*DateBucket::tryParse(QStringLiteral("2019"))));
    }

    void json_data()
    {
        QTest::addColumn<DateBucket>("bucket");
        QTest::addColumn<QString>("json");
        // Parts that are not set are left out rather than written as null.
        QTest::newRow("year") << DateBucket(2019) << R"({"year":2019})";
        QTest::newRow("month") << DateBucket(2019, 7) << R"({"year":2019,"month":7})";
        QTest::newRow("day") << DateBucket(2019, 7, 4) << R"({"year":2019,"month":7,"day":4})";
    }

    void json()
    {
        QFETCH(DateBucket, bucket);
        QFETCH(QString, json);
        // Compared as text, so the order year, month, day is part of what is checked, not only the
        // values.
        QCOMPARE(QString::fromStdString(bucket.toJson().dump()), json);
        QCOMPARE(DateBucket::fromJson(nlohmann::ordered_json::parse(json.toStdString())), bucket);
    }

    void storedList_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::newRow("two buckets") << R"([{"year":2019},{"year":2019,"month":7,"day":4}])" << 2;
        // Null is read like a missing part, so this entry is the plain year 2019.
        QTest::newRow("null month and day") << R"([{"year":2019,"month":null,"day":null}])" << 1;
        QTest::newRow("empty array") << "[]" << 0;
        QTest::newRow("truncated") << R"([{"year":2019},{"year":2020})" << 0;
        // The first entry is valid, yet the count is 0 and not 1: entries before a bad one are not
        // kept.
        QTest::newRow("year as text") << R"([{"year":2019},{"year":"2019"}])" << 0;
        QTest::newRow("year as fraction") << R"([{"year":2019.5}])" << 0;
        QTest::newRow("year missing") << R"([{"month":7}])" << 0;
        QTest::newRow("month as text") << R"([{"year":2019,"month":"7"}])" << 0;
        // 99999999999 is above 2147483647, the largest 32-bit int, and must be refused rather than
        // cut down to some other year.
        QTest::newRow("year beyond int") << R"([{"year":99999999999}])" << 0;
        QTest::newRow("not an array") << R"({"year":2019})" << 0;
        QTest::newRow("element not an object") << R"([2019])" << 0;
        QTest::newRow("garbage") << "not json" << 0;
    }

    void storedList()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QCOMPARE(JsonList::read<DateBucket>(text).size(), count);
    }

    void storedListRoundTrip()
    {
        const QList<DateBucket> list{DateBucket(2019, 7), DateBucket(1995), DateBucket(2001, 2, 3)};
        const QString text = JsonList::write(list);
        // Writing keeps the order of the list and does not sort it: 2019-07 stays ahead of 1995.
        QCOMPARE(text, QStringLiteral(R"([{"year":2019,"month":7},{"year":1995},{"year":2001,"month":2,"day":3}])"));
        QCOMPARE(JsonList::read<DateBucket>(text), list);
        // No stored value at all is read as an empty list, the same result as for text that cannot
        // be read.
        QVERIFY(JsonList::read<DateBucket>(std::nullopt).isEmpty());
    }
};

} // namespace tarvik_tests::date_bucket_test

TARVIK_TEST_GUILESS_MAIN(tarvik_tests::date_bucket_test::DateBucketTest)
#include "date_bucket_test.moc"
