/*
 * Puts generated pictures on disk, runs them through ImagePrepService and checks the base64 JPEG
 * that comes back, whose longer side may not exceed the given limit. Unusable files must give an
 * empty optional. For HEIC names the conversion is asked of the host, whose place ScriptedHost
 * takes in the NativeChannel singleton for as long as it exists. The prepare helper waits for the
 * coroutine in a running event loop, on which the delayed host replies and the timer test depend.
 */
#include "services/ai/image_prep_service.h"
#include "services/platform/native_channel.h"
#include "support/test_main.h"

#include <QBuffer>
#include <QCoroTask>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace tarvik_tests::image_prep_service_test {

using namespace tarvik;

namespace {

QImage testImage(int width, int height, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(width, height, format);
    image.fill(Qt::darkCyan);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height / 2, Qt::yellow);
    return image;
}

// Returns an empty array when this Qt has no writer for the format, which the scaling test uses as
// its sign to skip.
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Opening for writing empties an existing file, so rows may reuse a name. The file is closed on
// return, so the caller finds all bytes on disk, and a failure aborts the run instead of testing a
// partial file.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write test file");
    return path;
}

std::optional<PreparedImage> prepare(const QString &path, int maxDimension)
{
    // The temporary service lives until the end of the full expression, so it outlasts the
    // coroutine that waitFor drives to its end.
    return QCoro::waitFor(ImagePrepService().prepareForApi(path, maxDimension));
}

// Plays the host's HEIC conversion with a fixed answer.
class ScriptedHost : public ChannelTransport
{
public:
    // Installs itself as the transport, and the destructor takes it out again so that the channel
    // does not keep a pointer to a dead object. It must therefore be created before the call under
    // test.
    explicit ScriptedHost(ChannelReply reply) : m_reply(std::move(reply))
    {
        NativeChannel::instance().install(this);
    }
    ~ScriptedHost() override { NativeChannel::instance().install(nullptr); }

    void send(const QString &method, const QVariant &argument, ReplyHandler onReply) override
    {
        calls.append({method, argument});
        // The zero timer delivers the answer after send has returned, as a real asynchronous host
        // would. Reply and handler are captured by value, so the callback does not need this
        // object.
        QTimer::singleShot(0, [reply = m_reply, onReply] { onReply(reply); });
    }

    QList<QPair<QString, QVariant>> calls;

private:
    ChannelReply m_reply;
};

} // namespace

class ImagePrepServiceTest : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    void scalesAndSendsJpeg_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("maxDimension");
        QTest::addColumn<QSize>("expected");
        // The longer side gets the limit and the other follows in proportion: 3000 * 1024 / 4000 =
        // 768.
        QTest::newRow("landscape JPEG") << "land.jpg" << encoded(testImage(4000, 3000), "jpeg") << 1024
                                        << QSize(1024, 768);
        QTest::newRow("portrait JPEG") << "port.jpeg" << encoded(testImage(3000, 4000), "jpeg") << 1024
                                       << QSize(768, 1024);
        QTest::newRow("square JPEG") << "square.jpg" << encoded(testImage(2000, 2000), "jpeg") << 1024
                                     << QSize(1024, 1024);
        // Both sides are already under 1024, and a small picture must not be enlarged.
        QTest::newRow("small PNG keeps its size") << "small.png" << encoded(testImage(800, 600), "png")
                                                  << 1024 << QSize(800, 600);
        QTest::newRow("upper-case extension") << "UPPER.JPG" << encoded(testImage(1000, 500), "jpeg")
                                              << 512 << QSize(512, 256);
        QTest::newRow("PNG named .jpg") << "really-png.jpg" << encoded(testImage(1600, 1200), "png") << 768
                                        << QSize(768, 576);
        QTest::newRow("transparent PNG") << "alpha.png"
                                         << encoded(testImage(300, 200, QImage::Format_ARGB32), "png")
                                         << 1536 << QSize(300, 200);
        // GIF stores palette images, hence the conversion to 8-bit indexed colour.
        QTest::newRow("GIF") << "anim.gif" << encoded(testImage(640, 480).convertToFormat(QImage::Format_Indexed8), "gif")
                             << 512 << QSize(512, 384);
        QTest::newRow("BMP") << "old.bmp" << encoded(testImage(900, 1200), "bmp") << 768
                             << QSize(576, 768);
        // The largest input: 6000 x 4000 pixels, scaled to 1536 by 4000 * 1536 / 6000 = 1024.
        QTest::newRow("24 megapixels") << "big.jpg" << encoded(testImage(6000, 4000), "jpeg") << 1536
                                       << QSize(1536, 1024);
    }

    void scalesAndSendsJpeg()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(int, maxDimension);
        QFETCH(QSize, expected);
        if (bytes.isEmpty())
            QSKIP("this Qt cannot write the format");
        const std::optional<PreparedImage> prepared = prepare(writeFile(m_dir, name, bytes), maxDimension);
        QVERIFY(prepared);
        QCOMPARE(prepared->mediaType, QStringLiteral("image/jpeg"));
        QVERIFY(!prepared->base64Data.contains(QLatin1Char('\n')));
        // Decoding is strict here because by default Qt skips invalid characters, which would hide
        // a malformed string.
        const auto jpeg = QByteArray::fromBase64Encoding(prepared->base64Data.toLatin1(),
                                                         QByteArray::AbortOnBase64DecodingErrors);
        QVERIFY(jpeg);
        // These two bytes open each JPEG stream, so inputs in other formats must really have been
        // re-encoded.
        QVERIFY(jpeg.decoded.startsWith("\xFF\xD8"));
        const QImage sent = QImage::fromData(jpeg.decoded, "jpeg");
        QCOMPARE(sent.size(), expected);
    }

    void badFilesGiveNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray jpeg = encoded(testImage(400, 300), "jpeg");
        // The content is a valid PNG; the name alone has to be enough for a refusal. The next row
        // does the same with no extension at all.
        QTest::newRow("text file holding an image") << "notes.txt" << encoded(testImage(10, 10), "png");
        QTest::newRow("no extension") << "README" << jpeg;
        QTest::newRow("zero bytes") << "empty.jpg" << QByteArray();
        // Half a picture must count as a failure, even where a decoder could still show its upper
        // part.
        QTest::newRow("truncated JPEG") << "cut.jpg" << jpeg.left(jpeg.size() / 2);
        QTest::newRow("JPEG header only") << "head.jpg" << jpeg.left(20);
        QTest::newRow("garbage") << "noise.png" << QByteArray(5000, '\x5a');
        // A valid PNG header that claims 60000 x 60000 pixels.
        QByteArray bomb = encoded(testImage(8, 8), "png");
        // Width and height are two big-endian 32-bit numbers at byte 16, after the 8-byte
        // signature, the 4-byte chunk length and the 4-byte chunk name. Hex ea60 is 60000, which
        // makes 3.6 billion pixels from a tiny file.
        bomb.replace(16, 8, QByteArray::fromHex("0000ea600000ea60"));
        QTest::newRow("claims enormous size") << "bomb.png" << bomb;
        QTest::newRow("missing file") << "" << QByteArray();
    }

    void badFilesGiveNothing()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        // An empty name marks the row for the missing file; gone.jpg is not created by this test.
        const QString path = name.isEmpty() ? m_dir.filePath(QStringLiteral("gone.jpg"))
                                            : writeFile(m_dir, name, bytes);
        QVERIFY(!prepare(path, 1024));
    }

    void heicGoesThroughTheHost_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<ChannelReply>("reply");
        QTest::addColumn<bool>("prepared");
        const QByteArray jpeg = encoded(testImage(3000, 2000), "jpeg");
        // The host answers with the JPEG as base64 text, so the service has to decode it before it
        // can scale.
        const ChannelReply converted = ChannelReply::success(QString::fromLatin1(jpeg.toBase64()));
        QTest::newRow("converted") << "photo.HEIC" << converted << true;
        QTest::newRow("camera HIF") << "IMG_0001.HIF" << converted << true;
        QTest::newRow("heif") << "photo.heif" << converted << true;
        // A successful reply with a null value is how the host says that it could not convert the
        // file.
        QTest::newRow("host cannot convert") << "photo.HEIC" << ChannelReply::success(QVariant())
                                             << false;
        QTest::newRow("not base64") << "photo.HEIC" << ChannelReply::success(QStringLiteral("***"))
                                    << false;
        QTest::newRow("channel error")
            << "photo.HEIC"
            << ChannelReply::error(QStringLiteral("HEIC_ERROR"), QStringLiteral("x"))
            << false;
        QTest::newRow("not implemented")
            << "photo.HEIC" << ChannelReply::notImplemented() << false;
    }

    void heicGoesThroughTheHost()
    {
        QFETCH(QString, name);
        QFETCH(ChannelReply, reply);
        QFETCH(bool, prepared);
        ScriptedHost host(reply);
        // The content is no image, so a prepared result can only come from the host's reply.
        const QString path = writeFile(m_dir, name, "not read by the app");
        const std::optional<PreparedImage> result = prepare(path, 1024);
        QCOMPARE(result.has_value(), prepared);
        // Exactly one call, in the failing rows too: a refusal is not followed by a second
        // attempt.
        QCOMPARE(host.calls.size(), 1);
        QCOMPARE(host.calls[0].first, QStringLiteral("convertHeicToJpeg"));
        // The argument is the bare path string, not a map or list around it.
        QCOMPARE(host.calls[0].second.typeId(), QMetaType::QString);
        QCOMPARE(host.calls[0].second.toString(), path);
        if (prepared) {
            const QImage sent = QImage::fromData(QByteArray::fromBase64(result->base64Data.toLatin1()));
            // 2000 * 1024 / 3000 is 682.67, which rounds to 683.
            QCOMPARE(sent.size(), QSize(1024, 683));
        }
    }

    void eventLoopRunsWhileBigPhotoIsPrepared()
    {
        // A 24 megapixel PNG under a .jpg name, large enough that decoding and scaling take far
        // longer than one timer interval.
        const QString path = writeFile(m_dir, QStringLiteral("loop.jpg"),
                                       encoded(testImage(6000, 4000), "png"));
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
        // The timer can fire only while the event loop turns. If the work blocked this thread from
        // start to end, the count would stay at zero.
        ticker.start(1);
        QVERIFY(prepare(path, 1024));
        QVERIFY(ticks > 0);
    }
};

} // namespace tarvik_tests::image_prep_service_test

TARVIK_TEST_GUILESS_MAIN(tarvik_tests::image_prep_service_test::ImagePrepServiceTest)
#include "image_prep_service_test.moc"
