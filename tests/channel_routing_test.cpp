/*
 * Drives image and geocoding calls through HostFixture::call and checks the results by decoding
 * the returned picture, reading written metadata back, or counting requests at a local HTTP
 * server. One host and one temporary folder are made before the first test and shared by them all.
 * Files made by one row can therefore be used by the next, and the tests use different file names
 * to stay apart.
 */
#include "support/host_fixture.h"
#include "support/loopback_http_server.h"
#include "support/test_main.h"

#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantMap>

namespace tarvik_tests::channel_routing_test {

using namespace tarvik;

// The image and place methods reached through the real channel: the dispatcher's
// reading of optional keys decides what the services get, and the one answer
// that comes later still finds its way back from the host's thread.
class ChannelRoutingTest : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    // Declared after m_dir, so the host is destroyed before the folder is deleted.
    std::unique_ptr<HostFixture> m_host;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_host = std::make_unique<HostFixture>();
    }

    void pdfMaxDimension_data()
    {
        QTest::addColumn<QVariant>("maxDimension");
        QTest::addColumn<QSize>("size");
        // A US-Letter page is 612 x 792 points.
        QTest::newRow("integer") << QVariant(400) << QSize(309, 400);
        // The longer side gets the limit and the other follows: 800 * 612 / 792 = 618.2, so 618
        // wide. With 400 it is 309.1, so 309.
        QTest::newRow("absent") << QVariant() << QSize(618, 800);
        // A value that is not an integer is no error here; it is treated like a missing key and
        // the page comes out at 800.
        QTest::newRow("whole real") << QVariant(400.0) << QSize(618, 800);
        QTest::newRow("text") << QVariant(QStringLiteral("400")) << QSize(618, 800);
        QTest::newRow("bool") << QVariant(true) << QSize(618, 800);
    }

    void pdfMaxDimension()
    {
        QFETCH(QVariant, maxDimension);
        QFETCH(QSize, size);
        const QString pdf = m_dir.filePath(QStringLiteral("-letter page.pdf"));
        // The first row draws the page and the later rows reuse it. The painter is destroyed
        // before the writer at the end of the block, so the PDF is complete before it is rendered.
        if (!QFileInfo::exists(pdf)) {
            QPdfWriter writer(pdf);
            writer.setPageSize(QPageSize(QPageSize::Letter));
            QPainter painter(&writer);
            painter.drawLine(0, 0, 100, 100);
        }
        QVariantMap argument{{QStringLiteral("path"), pdf}};
        // For the "absent" row the key is left out altogether, not sent with an empty value.
        if (maxDimension.isValid())
            argument.insert(QStringLiteral("maxDimension"), maxDimension);
        const ChannelReply reply = HostFixture::call(QStringLiteral("renderPdfPage"), argument);
        QVERIFY2(reply.isSuccess(), qPrintable(reply.errorText()));
        // The reply carries the PNG as base64. If decoding fails the image is null and its size
        // does not match, so the comparison below catches that too.
        const QImage png = QImage::fromData(QByteArray::fromBase64(reply.value().toByteArray()),
                                            "PNG");
        QCOMPARE(png.size(), size);
    }

    void metadataKeysOfTheWrongKindAreAbsent()
    {
        const QString jpeg = m_dir.filePath(QStringLiteral("photo ä.jpg"));
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QVERIFY(image.save(jpeg, "JPEG"));
        // The numeric title must not fail the whole write: it is skipped and the caption beside it
        // is still stored.
        const ChannelReply written = HostFixture::call(
            QStringLiteral("writeImageMetadata"),
            QVariantMap{{QStringLiteral("path"), jpeg},
                        {QStringLiteral("title"), 5},
                        {QStringLiteral("caption"), QStringLiteral("At the lake")}});
        QVERIFY2(written.isSuccess(), qPrintable(written.errorText()));
        const ChannelReply read = HostFixture::call(QStringLiteral("readImageMetadata"), jpeg);
        QVERIFY2(read.isSuccess(), qPrintable(read.errorText()));
        const QVariantMap fields = read.value().toMap();
        QCOMPARE(fields.value(QStringLiteral("caption")).toString(), QStringLiteral("At the lake"));
        // A title converted to the text "5" would show up under this key when read back.
        QVERIFY(!fields.contains(QStringLiteral("headline")));
    }

    void geocodeAnswersLater()
    {
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        server.enqueue(LoopbackHttpServer::Response::json(
            R"([{"lat":"48.85","lon":"2.35","address":{"city":"Paris","country":"France"}}])"));
        // Set before the call so that the request goes to the local server. It is unset before the
        // checks, because a failed check returns at once and would leave the variable set for the
        // rest of the process.
        qputenv("TARVIK_GEOCODER_URL", server.url().toEncoded());
        const ChannelReply reply = HostFixture::call(QStringLiteral("geocodeAddress"),
                                                     QStringLiteral("Paris"));
        qunsetenv("TARVIK_GEOCODER_URL");
        QVERIFY2(reply.isSuccess(), qPrintable(reply.errorText()));
        QCOMPARE(reply.value().toMap().value(QStringLiteral("latitude")).toDouble(), 48.85);
        // One call makes exactly one request, with no repeat.
        QCOMPARE(server.requests().size(), 1);
    }
};

} // namespace tarvik_tests::channel_routing_test

TARVIK_TEST_MAIN(tarvik_tests::channel_routing_test::ChannelRoutingTest)
#include "channel_routing_test.moc"
