/*
 * Checks what a FileItem works out from its name, dates, size and folder flag: a date at the start
 * of the name, whether that date disagrees with the creation date, the name without its prefix,
 * the type and the size text. The items are built in memory with made-up paths, so no file has to
 * exist. The tests are tables in which one row is one rule or edge case, and the function after
 * each table builds an item from the row and compares the results.
 */
#include "models/file_item.h"
#include "support/test_main.h"

#include <QTest>

namespace tarvik_tests::file_item_test {

using namespace tarvik;

namespace {

// Local time, with noon as the default, so a row that does not care about the hour stays well away
// from a change of day.
QDateTime at(int y, int m, int d, int h = 12, int min = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s), Qt::LocalTime);
}

// The creation date is passed for the modified date too, so a test that needs them to differ, such
// as modifiedDateNeverCounts, calls the constructor itself.
FileItem file(const QString &name, const QDateTime &created = at(2000, 1, 1), qint64 size = 0,
              bool isDirectory = false)
{
    return FileItem(QStringLiteral("/photos/") + name, name, size, created, created, isDirectory);
}

} // namespace

class FileItemTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void nameDates_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QDateTime>("created");
        // An invalid date here makes the test expect both the date and its granularity to be
        // empty.
        QTest::addColumn<QDate>("date");       // invalid: no date
        QTest::addColumn<int>("granularity"); // -1: none
        QTest::addColumn<bool>("discrepancy");
        QTest::addColumn<QString>("stripped");

        const int day = int(DateGranularity::day);
        const int month = int(DateGranularity::month);
        const int year = int(DateGranularity::year);
        const QString beach = QStringLiteral("Beach.jpg");

        // With a full date only the calendar day counts: 23:59 on the same day still agrees, and
        // 00:01 on the next, two minutes later, does not.
        QTest::newRow("full date, same day") << "2019-05-12 - Beach.jpg" << at(2019, 5, 12, 23, 59)
                                             << QDate(2019, 5, 12) << day << false << beach;
        QTest::newRow("full date, next day") << "2019-05-12 - Beach.jpg" << at(2019, 5, 13, 0, 1)
                                             << QDate(2019, 5, 12) << day << true << beach;
        // A month stands for its 15th, but only year and month are compared, so a creation date of
        // 30 May agrees and 1 June does not.
        QTest::newRow("month, same month") << "2019-05 - Beach.jpg" << at(2019, 5, 30)
                                           << QDate(2019, 5, 15) << month << false << beach;
        QTest::newRow("month, other month") << "2019-05 - Beach.jpg" << at(2019, 6, 1)
                                            << QDate(2019, 5, 15) << month << true << beach;
        // A bare year stands for 1 July and is compared by year alone, so 31 December 2019 still
        // agrees with 2019.
        QTest::newRow("year, other year") << "2019 - Beach.jpg" << at(2020, 3, 3)
                                          << QDate(2019, 7, 1) << year << true << beach;
        QTest::newRow("year, same year") << "2019 - Beach.jpg" << at(2019, 12, 31)
                                         << QDate(2019, 7, 1) << year << false << beach;
        // A year outside 1800 to 2100 is taken as an ordinary part of the name, so there is no
        // date and nothing is stripped.
        QTest::newRow("year below range") << "1799 - Old.jpg" << at(2019, 1, 1) << QDate() << -1
                                          << false << "Old.jpg";
        QTest::newRow("year above range") << "2101 - New.jpg" << at(2019, 1, 1) << QDate() << -1
                                          << false << "New.jpg";
        // Both ends of the range belong to it. These two rows also show that a single space or
        // underscore is enough to end the year.
        QTest::newRow("year 1800") << "1800 x" << at(1800, 7, 1) << QDate(1800, 7, 1) << year
                                   << false << "x";
        QTest::newRow("year 2100") << "2100_x" << at(2000, 7, 1) << QDate(2100, 7, 1) << year
                                   << true << "x";
        QTest::newRow("day past 2100 is not range-tested")
            << "2150-01-02 - x" << at(2150, 1, 2) << QDate(2150, 1, 2) << day << false << "x";
        QTest::newRow("space, no hyphen") << "2019-05-12 Beach.jpg" << at(2019, 5, 12)
                                          << QDate(2019, 5, 12) << day << false << beach;
        QTest::newRow("hyphen, no spaces") << "2019-05-12-Beach.jpg" << at(2019, 5, 12)
                                           << QDate(2019, 5, 12) << day << false << beach;
        QTest::newRow("two spaces each side") << "2019-05-12  -  Beach.jpg" << at(2019, 5, 12)
                                              << QDate(2019, 5, 12) << day << false << beach;
        // White space around the hyphen means more than the plain space: a tab and U+00A0 are
        // stripped as well.
        QTest::newRow("tab and no-break space") << "2019-05-12\t-\u00a0Beach.jpg"
                                                << at(2019, 5, 12) << QDate(2019, 5, 12) << day
                                                << false << beach;
        // Days past the end of a month run on into the next. February 2019 has 28 days, so the
        // 30th becomes 2 March, and the creation date is compared with that.
        QTest::newRow("Feb 30 normalised") << "2019-02-30 x.jpg" << at(2019, 3, 2)
                                           << QDate(2019, 3, 2) << day << false << "x.jpg";
        // Month 13 of 2019 runs on into January 2020, so the year changes too.
        QTest::newRow("month 13 normalised") << "2019-13-05 - x" << at(2020, 1, 5)
                                             << QDate(2020, 1, 5) << day << false << "x";
        // Day 0 is the day before the 1st, here 28 February.
        QTest::newRow("day 00 normalised") << "2019-03-00 - x" << at(2019, 2, 28)
                                           << QDate(2019, 2, 28) << day << false << "x";
        // Month 0 is the December before, and as this is a month date it still lands on the 15th.
        QTest::newRow("month 00 normalised") << "2019-00 - x" << at(2018, 12, 15)
                                             << QDate(2018, 12, 15) << month << false << "x";
        QTest::newRow("underscore suffix") << "2019-05-12_holiday.jpg" << at(2019, 5, 12)
                                           << QDate(2019, 5, 12) << day << false
                                           << "holiday.jpg";
        // A dot ends the date, so the date counts, but it is no separator to strip at, so the name
        // stays whole.
        QTest::newRow("dot suffix") << "2019-05-12.jpg" << at(2019, 5, 12) << QDate(2019, 5, 12)
                                    << day << false << "2019-05-12.jpg";
        QTest::newRow("compact date is no date") << "20190512_x.jpg" << at(2019, 1, 1)
                                                 << QDate() << -1 << false << "20190512_x.jpg";
        // A one-digit day does not fall back to the month 2019-05 or the year 2019; the whole name
        // then has no date.
        QTest::newRow("a cut date is no date") << "2019-05-1 x.jpg" << at(2019, 1, 1) << QDate()
                                               << -1 << false << "2019-05-1 x.jpg";
        QTest::newRow("letters run into the date") << "2019-05-12T10.jpg" << at(2019, 1, 1)
                                                   << QDate() << -1 << false
                                                   << "2019-05-12T10.jpg";
        // A date with no separator after it is still a date, but there is no prefix to remove.
        QTest::newRow("only a date") << "2019-05-12" << at(2019, 5, 12) << QDate(2019, 5, 12)
                                     << day << false << "2019-05-12";
        // Here the separator is present, so stripping leaves an empty string; code that renames by
        // the stripped name has to expect that.
        QTest::newRow("prefix, nothing after") << "2019 - " << at(2019, 5, 12)
                                               << QDate(2019, 7, 1) << year << false << "";
        QTest::newRow("no date") << "IMG_0001.JPG" << at(2019, 1, 1) << QDate() << -1 << false
                                 << "IMG_0001.JPG";
        // The digits spell 2019, but only the plain digits 0 to 9 count, so the name has no date.
        // The full-width row checks the same.
        QTest::newRow("Arabic-Indic digits")
            << QString::fromUtf8("\u0662\u0660\u0661\u0669-05-12 - x") << at(2019, 5, 12)
            << QDate() << -1 << false << QString::fromUtf8("\u0662\u0660\u0661\u0669-05-12 - x");
        QTest::newRow("full-width digits")
            << QString::fromUtf8("\uff12\uff10\uff11\uff19 - x") << at(2019, 5, 12) << QDate()
            << -1 << false << QString::fromUtf8("\uff12\uff10\uff11\uff19 - x");
        QTest::newRow("only a dot") << "." << at(2019, 1, 1) << QDate() << -1 << false << ".";
    }

    void nameDates()
    {
        QFETCH(QString, name);
        QFETCH(QDateTime, created);
        QFETCH(QDate, date);
        QFETCH(int, granularity);
        QFETCH(bool, discrepancy);
        QFETCH(QString, stripped);

        const FileItem item = file(name, created);
        const auto nameDate = item.fileNameDate();
        const auto nameGranularity = item.fileNameDateGranularity();
        // Date and granularity are set together or not at all, so code that has one may use the
        // other.
        QCOMPARE(nameDate.has_value(), date.isValid());
        QCOMPARE(nameGranularity.has_value(), date.isValid());
        // The optionals are read only when the row expects a date; the two checks above have
        // already proved them set.
        if (date.isValid()) {
            QCOMPARE(nameDate->date(), date);
            QCOMPARE(nameDate->time(), QTime(0, 0));
            QCOMPARE(int(*nameGranularity), granularity);
        }
        QCOMPARE(item.hasDateDiscrepancy(), discrepancy);
        QCOMPARE(item.stripDatePrefix(), stripped);
        // The static function works from the name alone and must give the same result as the
        // member.
        QCOMPARE(FileItem::stripDatePrefixFrom(name), stripped);
    }

    void modifiedDateNeverCounts()
    {
        // The name agrees with the creation date, while the modified date is in 2021, so a
        // discrepancy here could come only from looking at the modified date.
        const FileItem item(QStringLiteral("/p/2019-05-12 - a.jpg"), QStringLiteral("2019-05-12 - a.jpg"),
                            1, at(2019, 5, 12), at(2021, 1, 1), false);
        QVERIFY(!item.hasDateDiscrepancy());
    }

    void types_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("isDirectory");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("isImage");
        QTest::addColumn<bool>("isPreviewable");

        // The extension is reported in lower case with its dot, and the type goes by that, so JPG
        // and jpg are the same.
        QTest::newRow("upper-case JPG") << "IMG_0001.JPG" << false << ".jpg" << "JPEG Image" << true << true;
        QTest::newRow("jpeg") << "a.jpeg" << false << ".jpeg" << "JPEG Image" << true << true;
        QTest::newRow("png") << "a.png" << false << ".png" << "PNG Image" << true << true;
        QTest::newRow("tif") << "a.TIF" << false << ".tif" << "TIFF Image" << true << true;
        QTest::newRow("tiff") << "a.tiff" << false << ".tiff" << "TIFF Image" << true << true;
        // An image that is not previewable: the two flags are separate, and the HEIF, HIF and WebP
        // rows part them in the same way.
        QTest::newRow("heic") << "photo.HEIC" << false << ".heic" << "HEIC Image" << true << false;
        QTest::newRow("heif") << "a.heif" << false << ".heif" << "HEIF File" << true << false;
        QTest::newRow("camera hif") << "IMG_0001.HIF" << false << ".hif" << "HIF File" << true << false;
        QTest::newRow("gif") << "a.gif" << false << ".gif" << "GIF Image" << true << true;
        QTest::newRow("bmp") << "a.bmp" << false << ".bmp" << "BMP File" << true << true;
        QTest::newRow("webp") << "scan.webp" << false << ".webp" << "WEBP File" << true << false;
        QTest::newRow("pdf") << "a.pdf" << false << ".pdf" << "PDF Document" << false << false;
        QTest::newRow("mp4") << "a.mp4" << false << ".mp4" << "Video" << false << false;
        QTest::newRow("mov") << "a.MOV" << false << ".mov" << "Video" << false << false;
        QTest::newRow("other") << "notes.txt" << false << ".txt" << "TXT File" << false << false;
        // Only the part after the last dot counts, so .tar is ignored.
        QTest::newRow("double extension") << "a.tar.gz" << false << ".gz" << "GZ File" << false << false;
        QTest::newRow("no extension") << "README" << false << "" << "File" << false << false;
        // A dot at the very start marks a hidden file and does not begin an extension, but a
        // second dot does, as the next row shows.
        QTest::newRow("leading dot only") << ".bashrc" << false << "" << "File" << false << false;
        QTest::newRow("leading dot and another") << ".hidden.png" << false << ".png" << "PNG Image" << true << true;
        // The extension is just the dot. With nothing after it to upper-case, the type is " File"
        // with its leading space.
        QTest::newRow("trailing dot") << "name." << false << "." << " File" << false << false;
        // Lower-cased before upper-casing: the Kelvin sign becomes k, then K; a
        // capital I with a dot is no plain I.
        QTest::newRow("Kelvin sign") << QStringLiteral("a.\u212Aey") << false << ".key"
                                     << "KEY File" << false << false;
        // Lower-casing turns U+0130 into i plus a combining dot, U+0307. The result no longer
        // equals .tif, so the file is not an image, and upper-casing keeps the extra mark.
        QTest::newRow("dotted capital I") << QStringLiteral("a.t\u0130f") << false
                                          << QStringLiteral(".ti\u0307f")
                                          << QStringLiteral("TI\u0307F File") << false << false;
        QTest::newRow("accented") << QStringLiteral("a.\u00e9t\u00e9") << false
                                  << QStringLiteral(".\u00e9t\u00e9")
                                  << QStringLiteral("\u00c9T\u00c9 File") << false << false;
        // The folder flag changes the type text alone. The two image flags still follow the name,
        // so code that wants pictures has to rule out folders itself.
        QTest::newRow("folder with image name") << "Shots.jpg" << true << ".jpg" << "Folder" << true << true;
    }

    void types()
    {
        QFETCH(QString, name);
        QFETCH(bool, isDirectory);
        QFETCH(QString, extension);
        QFETCH(QString, type);
        QFETCH(bool, isImage);
        QFETCH(bool, isPreviewable);
        const FileItem item = file(name, at(2000, 1, 1), 5, isDirectory);
        QCOMPARE(item.extension(), extension);
        QCOMPARE(item.type(), type);
        QCOMPARE(item.isImage(), isImage);
        QCOMPARE(item.isPreviewable(), isPreviewable);
    }

    void sizes_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("text");
        // The values are written as qint64 because a data row must match its column's type
        // exactly; a plain int would stop the test.
        QTest::newRow("0") << qint64(0) << "0 B";
        QTest::newRow("1023") << qint64(1023) << "1023 B";
        QTest::newRow("1024") << qint64(1024) << "1.0 KB";
        // 1280 / 1024 is exactly 1.25, so this row tells rounding half up, 1.3, from rounding half
        // to even, 1.2.
        QTest::newRow("1280 half rounds up") << qint64(1280) << "1.3 KB";
        QTest::newRow("1075 below half") << qint64(1075) << "1.0 KB";
        // The unit is chosen from the byte count before rounding. One byte short of a megabyte is
        // 1023.999 KB, which is shown as 1024.0 KB, not 1.0 MB.
        QTest::newRow("1048575") << qint64(1048575) << "1024.0 KB";
        QTest::newRow("1048576") << qint64(1048576) << "1.0 MB";
        QTest::newRow("2.5 MB") << qint64(2621440) << "2.5 MB";
        QTest::newRow("just below GB") << qint64(1073741823) << "1024.0 MB";
        QTest::newRow("1 GB") << qint64(1073741824) << "1.0 GB";
        // GB is the largest unit, so five times 1024 GB stays 5120.0 GB.
        QTest::newRow("huge") << qint64(5) * 1099511627776 << "5120.0 GB";
        // The largest value is one less than 2^63. Divided by 2^30 it rounds to 2^33, which is
        // 8589934592, so the sum must not overflow on the way.
        QTest::newRow("largest") << std::numeric_limits<qint64>::max() << "8589934592.0 GB";
    }

    void sizes()
    {
        QFETCH(qint64, size);
        QFETCH(QString, text);
        QCOMPARE(file(QStringLiteral("a.bin"), at(2000, 1, 1), size).formattedSize(), text);
    }

    void folderSizeIsDashes()
    {
        // The size of 4096 given here must be ignored: a folder's own size says nothing about what
        // is in it.
        QCOMPARE(file(QStringLiteral("Photos"), at(2000, 1, 1), 4096, true).formattedSize(),
                 QStringLiteral("--"));
    }
};

} // namespace tarvik_tests::file_item_test

// These tests make no widgets or pictures and wait for no events, so they can run without a GUI.
TARVIK_TEST_GUILESS_MAIN(tarvik_tests::file_item_test::FileItemTest)
#include "file_item_test.moc"
