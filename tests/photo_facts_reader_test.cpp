/*
 * Checks that reading a photo's date, position and texts in one go gives the same answers as
 * ExifService gives one by one. Each row makes a JPEG in a shared temporary folder, writes tags
 * into it with exiftool, may push them further back with padded(), and then compares both readers.
 * Content that is no complete JPEG head, a folder or a missing file must give no facts at all. The
 * host fixture is set up before the first test and released after the last.
 */
#include "services/metadata/exif_service.h"
#include "services/metadata/jpeg_head.h"
#include "services/metadata/photo_facts_reader.h"
#include "support/fixture_files.h"
#include "support/host_fixture.h"
#include "support/test_main.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <QTest>

namespace tarvik_tests::photo_facts_reader_test {

using namespace tarvik;

namespace {

// `count` APP15 segments of `size` payload bytes each, put right after the
// start-of-image marker, so that the metadata after them lies past the first read.
QByteArray padded(const QByteArray &jpeg, int count, int size)
{
    // The first two bytes are the start-of-image marker, which has to stay in front of the
    // inserted segments.
    QByteArray out = jpeg.left(2);
    for (int i = 0; i < count; ++i) {
        // A JPEG segment's length counts its own two bytes but not the marker: 60000 payload bytes
        // give 60002, written high byte first as EA 62. The field has 16 bits, so size must not
        // exceed 65533.
        const int length = size + 2;
        out += char(0xFF);
        out += char(0xEF);
        out += char(length >> 8);
        out += char(length & 0xFF);
        out += QByteArray(size, 'p');
    }
    return out + jpeg.mid(2);
}

} // namespace

// The one-read look at a photo gives what the separate reads give: the date and
// position as the EXIF reader reads them, the texts as the host's store does.
class PhotoFactsReaderTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<HostFixture> m_host;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_host = std::make_unique<HostFixture>();
    }

    void cleanupTestCase() { m_host.reset(); }

    void agreesWithTheSeparateReads_data()
    {
        // hasDate and hasTexts state what must be found, so that a row cannot pass just because
        // both readers miss the same tag.
        QTest::addColumn<QStringList>("exiftoolArgs");
        QTest::addColumn<int>("padding"); // APP15 segments of 60,000 bytes in front
        QTest::addColumn<bool>("hasDate");
        QTest::addColumn<bool>("hasTexts");
        const QStringList dateAndPlace{"-DateTimeOriginal=2021:08:15 09:30:05",
                                       "-GPSLatitude=48.8584", "-GPSLatitudeRef=N",
                                       "-GPSLongitude=2.2945", "-GPSLongitudeRef=E",
                                       "-GPSAltitude=35"};
        // The character set is declared because the headline holds an umlaut, which IPTC readers
        // could otherwise take for another encoding.
        const QStringList iptc{"-IPTC:CodedCharacterSet=UTF8", "-IPTC:Headline=Brücke",
                               "-IPTC:Caption-Abstract=Am Fluss", "-EXIF:ImageDescription=Desc"};
        const QStringList xmp{"-XMP-dc:Title=Nur XMP", "-XMP-dc:Description=Beschreibung"};
        QTest::newRow("nothing") << QStringList() << 0 << false << false;
        QTest::newRow("date and position") << dateAndPlace << 0 << true << false;
        QTest::newRow("IPTC texts") << dateAndPlace + iptc << 0 << true << true;
        QTest::newRow("XMP texts only") << xmp << 0 << false << true;
        QTest::newRow("IPTC and XMP, IPTC wins") << iptc + xmp << 0 << false << true;
        // Each segment takes 60004 bytes with marker and length, so four of them move the metadata
        // back by 240016 bytes.
        QTest::newRow("everything past the first read")
            << dateAndPlace + iptc + xmp << 4 << true << true;
    }

    void agreesWithTheSeparateReads()
    {
        QFETCH(QStringList, exiftoolArgs);
        QFETCH(int, padding);
        QFETCH(bool, hasDate);
        QFETCH(bool, hasTexts);
        // The row name becomes the file name, so each row has its own photo in the folder they
        // share.
        const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-');
        const QString path = FixtureFiles::makeJpeg(m_dir.path(), name + QStringLiteral(".jpg"));
        QVERIFY(!path.isEmpty());
        if (!exiftoolArgs.isEmpty())
            QVERIFY(FixtureFiles::exiftool(path, exiftoolArgs));
        // Padding comes after exiftool, so that it moves tags already written. The size check then
        // proves that the head really is longer than one first read.
        if (padding > 0) {
            QVERIFY(FixtureFiles::write(path, padded(FixtureFiles::read(path), padding, 60000)));
            QVERIFY(JpegHead::read(path)->size() > JpegHead::firstRead);
        }

        const std::optional<PhotoFacts> facts = PhotoFactsReader::read(path, true);
        QVERIFY(facts);
        // Both sides are optionals, so a missing date or position must be missing in both.
        QCOMPARE(facts->date, ExifService::readDateTimeOriginalNow(path));
        QCOMPARE(facts->gps, ExifService::readGpsLocationNow(path));
        QCOMPARE(facts->date.has_value(), hasDate);
        ExifService exif;
        const std::optional<ImageMetadata> texts = QCoro::waitFor(exif.readImageMetadata(path));
        QCOMPARE(facts->metadata.has_value(), texts.has_value());
        QCOMPARE(facts->metadata.has_value(), hasTexts);
        if (texts) {
            QCOMPARE(facts->metadata->headline, texts->headline);
            QCOMPARE(facts->metadata->caption, texts->caption);
            QCOMPARE(facts->metadata->description, texts->description);
        }
        // The second argument asks for the texts: with false they are left out even for a photo
        // that has them.
        QVERIFY(!PhotoFactsReader::read(path, false)->metadata);
    }

    void otherContentIsLeftToTheSeparateReads_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QString jpeg = FixtureFiles::makeJpeg(m_dir.path(), QStringLiteral("whole.jpg"));
        const QByteArray whole = FixtureFiles::read(jpeg);
        const QString png = FixtureFiles::makePng(m_dir.path(), QStringLiteral("p.png"),
                                                  QSize(8, 8), Qt::red);
        QTest::newRow("PNG named .jpg") << FixtureFiles::read(png);
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("start-of-image only") << QByteArray("\xFF\xD8", 2);
        // FF DA marks the start of the scan; cutting ten bytes before it leaves a file that ends
        // within its headers.
        QTest::newRow("cut before the scan") << whole.left(whole.indexOf("\xFF\xDA") - 10);
        // The division rounds down, so adding two puts the padding alone more than 60000 bytes
        // above maxHead.
        QTest::newRow("head larger than any read")
            << padded(whole, int(JpegHead::maxHead / 60000) + 2, 60000);
    }

    void otherContentIsLeftToTheSeparateReads()
    {
        QFETCH(QByteArray, bytes);
        // The name ends in .jpg for every row, so only the content can be the reason for the
        // refusal.
        const QString path = m_dir.filePath(QStringLiteral("other.jpg"));
        QVERIFY(FixtureFiles::write(path, bytes));
        QCOMPARE(PhotoFactsReader::read(path, true).has_value(), false);
    }

    void folderAndMissingFileGiveNothing()
    {
        QVERIFY(!PhotoFactsReader::read(m_dir.path(), true));
        QVERIFY(!PhotoFactsReader::read(m_dir.filePath(QStringLiteral("gone.jpg")), true));
    }
};

} // namespace tarvik_tests::photo_facts_reader_test

TARVIK_TEST_GUILESS_MAIN(tarvik_tests::photo_facts_reader_test::PhotoFactsReaderTest)
#include "photo_facts_reader_test.moc"
