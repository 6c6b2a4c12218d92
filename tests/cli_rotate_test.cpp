// Lossless rotation of JPEGs: the library's turn against jpegtran's, four turns
// back to the start, the metadata kept, and `tarvik-cli rotate` end to end.
#include "services/metadata/jpeg_rotation.h"
#include "services/metadata/jpeg_transform.h"
#include "support/cli_run.h"
#include "support/fixture_files.h"
#include "support/test_main.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace tarvik_tests::cli_rotate_test {

using namespace tarvik;

namespace {

QByteArray run(const QString &program, const QStringList &arguments, const QByteArray &input = {})
{
    QProcess process;
    process.start(program, arguments);
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(60000);
    return process.readAllStandardOutput();
}

// A photo-like picture (noise over gradients) as PPM, for cjpeg.
QByteArray ppm(int width, int height)
{
    QByteArray out = QStringLiteral("P6 %1 %2 255\n").arg(width).arg(height).toLatin1();
    quint32 seed = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            seed = seed * 1103515245u + 12345u;
            out.append(char((x * 2 + y) & 0xFF)).append(char((y * 3) & 0xFF))
                .append(char((seed >> 16) & 0xFF));
        }
    }
    return out;
}

QImage pixels(const QByteArray &jpeg)
{
    QBuffer buffer;
    buffer.setData(jpeg);
    QImageReader reader(&buffer, "jpeg");
    reader.setAutoTransform(false);
    return reader.read().convertToFormat(QImage::Format_RGB32);
}

// Every segment before the picture but the EXIF one, as stored.
QList<QByteArray> otherSegments(const QByteArray &jpeg)
{
    QList<QByteArray> segments;
    qsizetype at = 2;
    while (at + 4 <= jpeg.size() && uchar(jpeg[at]) == 0xFF) {
        const uchar marker = uchar(jpeg[at + 1]);
        if (!((marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE))
            break;
        const qsizetype length = qFromBigEndian<quint16>(jpeg.constData() + at + 2);
        const QByteArray segment = jpeg.mid(at, 2 + length);
        if (!segment.mid(4).startsWith(QByteArray("Exif\0\0", 6)))
            segments << segment;
        at += 2 + length;
    }
    return segments;
}

QJsonObject tags(const QString &path)
{
    const QByteArray json =
        FixtureFiles::exiftoolOutput({"-j", "-a", "-G1", "-n", "-u", "-x", "System:all",
                                      "-x", "File:FileSize", "-x", "Composite:all", path});
    return QJsonDocument::fromJson(json).array().at(0).toObject();
}

} // namespace

class CliRotateTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QTemporaryDir m_data;
    QTemporaryDir m_config;

    // A camera-like JPEG: chosen sampling, EXIF with a thumbnail, a comment and
    // an XMP packet.
    QString photo(const QString &name, QSize size, const QString &sampling, int quality,
                  const QStringList &extra = {})
    {
        const QString path = m_dir.filePath(name);
        QStringList arguments{"-quality", QString::number(quality), "-sample", sampling};
        if (extra.contains("-progressive"))
            arguments << "-progressive";
        FixtureFiles::write(path, run("cjpeg", arguments, ppm(size.width(), size.height())));
        const QString thumbnail = m_dir.filePath(name + ".thumb.jpg");
        FixtureFiles::write(thumbnail, run("cjpeg", {"-quality", "70"}, ppm(40, 30)));
        QStringList tags{"-Make=Tarvikcam", "-Model=T1", "-DateTimeOriginal=2010:05:01 10:00:00",
                         "-ExifImageWidth=" + QString::number(size.width()),
                         "-ExifImageHeight=" + QString::number(size.height()),
                         "-ThumbnailImage<=" + thumbnail, "-Comment=keep me", "-XMP:Rating=3",
                         "-GPSLatitude=48.5", "-GPSLatitudeRef=N"};
        for (const QString &argument : extra) {
            if (argument != "-progressive")
                tags << argument;
        }
        return FixtureFiles::exiftool(path, tags) ? path : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        if (QStandardPaths::findExecutable("jpegtran").isEmpty())
            QFAIL("jpegtran (libjpeg-turbo-progs) is needed; scripts/bootstrap installs it");
    }

    void turnsLikeJpegtran_data()
    {
        QTest::addColumn<QString>("sampling");
        QTest::addColumn<QStringList>("extra");
        QTest::newRow("4:2:0") << "2x2" << QStringList();
        QTest::newRow("4:2:2") << "2x1" << QStringList();
        QTest::newRow("4:4:4") << "1x1" << QStringList();
        QTest::newRow("progressive") << "2x2" << QStringList{"-progressive"};
        QTest::newRow("little-endian EXIF") << "2x1" << QStringList{"-ExifByteOrder=Little-endian"};
    }

    // Right, as jpegtran -rotate 90 -perfect; four turns give the original
    // pixels back; the segments and tags not about the turn are kept.
    void turnsLikeJpegtran()
    {
        QFETCH(QString, sampling);
        QFETCH(QStringList, extra);
        const QString path =
            photo(QString::fromLatin1(QTest::currentDataTag()) + ".jpg", {128, 96}, sampling, 75,
                  extra);
        QVERIFY(!path.isEmpty());
        const QByteArray original = FixtureFiles::read(path);

        const JpegRotation::Result right = JpegRotation::turn(original, JpegRotation::Turn::Right);
        QVERIFY2(right.error.isEmpty(), qPrintable(right.error));
        QVERIFY(right.lossless);
        const QByteArray reference = run("jpegtran", {"-rotate", "90", "-perfect", path});
        QVERIFY(!reference.isEmpty());
        QCOMPARE(pixels(right.jpeg), pixels(reference));
        QCOMPARE(otherSegments(right.jpeg), otherSegments(original));

        const QString turned = m_dir.filePath("turned.jpg");
        FixtureFiles::write(turned, right.jpeg);
        QJsonObject before = tags(path);
        QJsonObject after = tags(turned);
        QCOMPARE(after.value("IFD0:Orientation").toInt(1), 1);
        QCOMPARE(after["ExifIFD:ExifImageWidth"].toInt(), 96);
        QCOMPARE(after["ExifIFD:ExifImageHeight"].toInt(), 128);
        QCOMPARE(after["File:YCbCrSubSampling"], before["File:YCbCrSubSampling"].toString() == "2 1"
                     ? QJsonValue("1 2") : before["File:YCbCrSubSampling"]);
        for (const char *key : {"File:ImageWidth", "File:ImageHeight", "File:YCbCrSubSampling",
                                "ExifIFD:ExifImageWidth", "ExifIFD:ExifImageHeight",
                                "IFD1:ThumbnailOffset", "IFD1:ThumbnailLength",
                                "IFD1:ThumbnailImage", "SourceFile", "File:FileName",
                                "File:FileModifyDate", "File:FileAccessDate",
                                "File:FileInodeChangeDate", "File:Directory"}) {
            before.remove(key);
            after.remove(key);
        }
        QCOMPARE(after, before);
        const QImage thumbnail = QImage::fromData(
            FixtureFiles::exiftoolOutput({"-b", "-ThumbnailImage", turned}));
        QCOMPARE(thumbnail.size(), QSize(30, 40));

        QByteArray bytes = right.jpeg;
        for (int i = 0; i < 3; ++i) {
            const JpegRotation::Result next = JpegRotation::turn(bytes, JpegRotation::Turn::Right);
            QVERIFY(next.lossless);
            bytes = next.jpeg;
        }
        QCOMPARE(pixels(bytes), pixels(original));
    }

    // The picture shows as the user saw it turned: a stored orientation is
    // applied to the pixels and then reset.
    void storedOrientationIsTakenIn_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("turn");
        QTest::addColumn<QString>("jpegtran"); // the same pixels from the original
        QTest::newRow("6, turned left: pixels as stored")
            << 6 << int(JpegRotation::Turn::Left) << QString();
        QTest::newRow("6, turned right") << 6 << int(JpegRotation::Turn::Right) << "-rotate 180";
        QTest::newRow("3, half a turn") << 3 << int(JpegRotation::Turn::Half) << QString();
        QTest::newRow("mirrored, turned right") << 2 << int(JpegRotation::Turn::Right) << "-transverse";
        QTest::newRow("8, turned left") << 8 << int(JpegRotation::Turn::Left) << "-rotate 180";
    }

    void storedOrientationIsTakenIn()
    {
        QFETCH(int, orientation);
        QFETCH(int, turn);
        QFETCH(QString, jpegtran);
        const QString path = photo("oriented.jpg", {128, 96}, "2x2", 80,
                                   {"-Orientation#=" + QString::number(orientation),
                                    "-XMP-tiff:Orientation#=" + QString::number(orientation)});
        QVERIFY(!path.isEmpty());
        const JpegRotation::Result result =
            JpegRotation::turn(FixtureFiles::read(path), JpegRotation::Turn(turn));
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        const QByteArray expected = jpegtran.isEmpty()
            ? FixtureFiles::read(path)
            : run("jpegtran", jpegtran.split(' ') + QStringList{"-perfect", path});
        QCOMPARE(pixels(result.jpeg), pixels(expected));
        const QString turned = m_dir.filePath("oriented-turned.jpg");
        FixtureFiles::write(turned, result.jpeg);
        const QJsonObject after = tags(turned);
        QCOMPARE(after["IFD0:Orientation"].toInt(), 1);
        QCOMPARE(after["XMP-tiff:Orientation"].toInt(), 1);
    }

    // A size that is no multiple of the blocks is encoded again, at the
    // original's quality and sampling, and still turned right.
    void oddSizeIsEncodedAgainAlike()
    {
        const QString path = photo("odd.jpg", {100, 75}, "2x1", 60);
        QVERIFY(!path.isEmpty());
        const QByteArray original = FixtureFiles::read(path);
        const JpegRotation::Result result = JpegRotation::turn(original, JpegRotation::Turn::Left);
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        QVERIFY(!result.lossless);
        QCOMPARE(JpegTransform::estimatedQuality(result.jpeg), std::optional<int>(60));
        QCOMPARE(JpegTransform::estimatedQuality(original), std::optional<int>(60));
        const QString turned = m_dir.filePath("odd-turned.jpg");
        FixtureFiles::write(turned, result.jpeg);
        QCOMPARE(QImageReader(turned).size(), QSize(75, 100));
        QCOMPARE(FixtureFiles::exiftoolOutput({"-s3", "-n", "-YCbCrSubSampling", turned}).trimmed(),
                 QByteArray("1 2"));
        QCOMPARE(otherSegments(result.jpeg), otherSegments(original));
    }

    void notAJpegIsRefused()
    {
        const JpegRotation::Result result =
            JpegRotation::turn(QByteArray("\xFF\xD8\xFF\xE0 not really", 16), JpegRotation::Turn::Left);
        QVERIFY(!result.error.isEmpty());
        QVERIFY(result.jpeg.isEmpty());
    }

    // An orientation entry whose value would lie far past the EXIF block reads as
    // no value; the photo is turned as one shown as stored, not a crash.
    void orientationPastTheBlockIsNone()
    {
        const QString path = photo("far.jpg", {32, 16}, "1x1", 90, {"-Orientation#=6"});
        QVERIFY(!path.isEmpty());
        QByteArray bytes = FixtureFiles::read(path);
        const bool little = bytes.indexOf(QByteArray("Exif\0\0II", 8)) > 0;
        const QByteArray entry = little ? QByteArray("\x12\x01\x03\x00\x01\x00\x00\x00", 8)
                                        : QByteArray("\x01\x12\x00\x03\x00\x00\x00\x01", 8);
        const qsizetype at = bytes.indexOf(entry);
        QVERIFY(at > 0);
        bytes.replace(at + 4, 4, little ? QByteArray("\x00\x00\x00\x01", 4)
                                        : QByteArray("\x01\x00\x00\x00", 4));
        const JpegRotation::Result result = JpegRotation::turn(bytes, JpegRotation::Turn::Right);
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        const QImage turned = QImage::fromData(result.jpeg, "JPEG");
        QCOMPARE(turned.size(), QSize(16, 32));
    }

    // The command: exit codes as elsewhere, one undo step that puts the
    // original back byte for byte.
    void commandLine()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("photo.jpg");
        QVERIFY(QFile::copy(photo("cli.jpg", {64, 48}, "2x2", 75), path));
        const QByteArray original = FixtureFiles::read(path);
        QProcessEnvironment environment;
        environment.insert("XDG_DATA_HOME", m_data.path());
        const auto cli = [&](const QStringList &arguments) {
            return CliRun::start(QStringLiteral(TARVIK_CLI), folder.path(), m_config.path(),
                                 arguments, environment);
        };

        CliRun result = cli({"rotate", "sideways", "photo.jpg"});
        QCOMPARE(result.exitCode, 2);
        QCOMPARE(FixtureFiles::read(path), original);

        FixtureFiles::makePng(folder.path(), "picture.png", {8, 8}, Qt::red);
        result = cli({"rotate", "right", "photo.jpg", "picture.png"});
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.out.contains("turned: photo.jpg"), result.out.constData());
        QCOMPARE(QImageReader(path).size(), QSize(48, 64));

        result = cli({"undo"});
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(FixtureFiles::read(path), original);

        result = cli({"rotate", "180", "photo.jpg"});
        QCOMPARE(result.exitCode, 0);
        const QString kept = m_dir.filePath("cli-original.jpg");
        FixtureFiles::write(kept, original);
        QCOMPARE(pixels(FixtureFiles::read(path)),
                 pixels(run("jpegtran", {"-rotate", "180", "-perfect", kept})));
    }
};

} // namespace tarvik_tests::cli_rotate_test

TARVIK_TEST_GUILESS_MAIN(tarvik_tests::cli_rotate_test::CliRotateTest)
#include "cli_rotate_test.moc"
