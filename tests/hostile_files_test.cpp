#include "hostile_files.h"
#include "services/exif_service.h"
#include "support/fixture_files.h"
#include "support/host_fixture.h"

#include <QCoroTask>
#include <QImageReader>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace HostileFiles;

// Every reader and writer that can meet a file in a photo folder, on files made
// to hang, crash or trick them: each returns with nothing or an error, and the
// file keeps every byte.
class HostileFilesTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<HostFixture> m_host;

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        return FixtureFiles::write(path, bytes) ? path : QString();
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        m_host = std::make_unique<HostFixture>();
    }

    void cleanupTestCase() { m_host.reset(); }

    void readersAndWritersGiveUpAndChangeNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("pdfMayRender"); // Poppler repairs some damage
        QTest::addColumn<bool>("pixelsIntact"); // only the metadata is damaged

        QTest::newRow("looping QuickTime named .jpg")
            << "movie.jpg" << loopingQuickTime() << false << false;
        QTest::newRow("EXIF segment past the end") << "short.jpg" << app1PastEnd() << false << false;
        QTest::newRow("self-referencing IFDs") << "loop.jpg" << selfReferencingIfd() << false << true;
        QTest::newRow("60000 x 60000 PNG") << "bomb.png" << hugePng() << false << false;
        QTest::newRow("PNG bomb named .jpg") << "bomb.jpg" << hugePng() << false << false;
        QTest::newRow("garbage xref PDF") << "broken.pdf" << garbageXrefPdf() << true << false;
        QTest::newRow("truncated HEIF") << "cut.heic" << truncatedHeif() << false << false;
        QTest::newRow("truncated HEIF named .jpg") << "cut.jpg" << truncatedHeif() << false << false;
        QTest::newRow("empty .jpg") << "empty.jpg" << QByteArray() << false << false;
    }

    void readersAndWritersGiveUpAndChangeNothing()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, pdfMayRender);
        QFETCH(bool, pixelsIntact);
        const QString path = write(name, bytes);
        QVERIFY(!path.isEmpty());
        const QStringList before = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);

        ExifService exif;
        QCOMPARE(ExifService::readDateTimeOriginalNow(path), std::nullopt);
        QCOMPARE(ExifService::readGpsLocationNow(path), std::nullopt);
        QCOMPARE(QCoro::waitFor(exif.readDateTimeOriginal(path)), std::nullopt);
        QCOMPARE(QCoro::waitFor(exif.readGpsLocation(path)), std::nullopt);
        const std::optional<ImageMetadata> metadata = QCoro::waitFor(exif.readImageMetadata(path));
        QVERIFY(!metadata || (!metadata->headline && !metadata->caption && !metadata->description));

        const ChannelReply read = HostFixture::call(QStringLiteral("readImageMetadata"), path);
        QVERIFY(read.isSuccess());
        QCOMPARE(read.value().toMap(), QVariantMap());

        const ChannelReply pdf = HostFixture::call(
            QStringLiteral("renderPdfPage"),
            QVariantMap{{QStringLiteral("path"), path}, {QStringLiteral("maxDimension"), 4096}});
        if (!(pdfMayRender && pdf.isSuccess()))
            QCOMPARE(pdf.code(), QStringLiteral("PDF_ERROR"));

        const ChannelReply heic = HostFixture::call(QStringLiteral("convertHeicToJpeg"), path);
        if (pixelsIntact)
            QVERIFY(heic.isSuccess());
        else
            QCOMPARE(heic.code(), QStringLiteral("CONVERT_ERROR"));

        const QDateTime date(QDate(2019, 7, 4), QTime(14, 0));
        const GpsLocation place(48.8584, 2.2945, std::nullopt);
        QVERIFY(!ExifService::writeDatesNow(path, date));
        QVERIFY(!ExifService::writeGpsLocationNow(path, place));
        QCoro::waitFor(exif.writeDates(path, date));
        QCoro::waitFor(exif.writeGpsLocation(path, place));

        QCOMPARE(FixtureFiles::read(path), bytes);
        // No temporary copy is left behind by a refused write.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), before);
    }

    // Qt refuses to decode the bomb instead of allocating gigabytes for it.
    void imageDecoderRefusesTheBomb()
    {
        const QString path = write(QStringLiteral("decode.png"), hugePng());
        QImageReader reader(path);
        QCOMPARE(reader.size(), QSize(60000, 60000));
        QVERIFY(reader.read().isNull());
    }
};

QTEST_MAIN(HostileFilesTest)
#include "hostile_files_test.moc"
