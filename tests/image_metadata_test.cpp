/*
 * Writes titles and captions into small generated images through ImageServices, reads them back,
 * and has exiftool check the stored tags where it is installed. The tests share one temporary
 * directory, and most get their input from makeFixture, which builds an intact file first and then
 * tags, damages or locks it. Tests on unreadable or unwritable files compare the bytes before and
 * after the call, so that a failed write or a plain read cannot change a file unnoticed.
 * initTestCase has to run first, because the other slots rely on the exiftool path it looks up.
 */
#include "services/metadata/image_content_type.h"
#include "host/image_services.h"
#include "support/fixture_files.h"
#include "support/test_main.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace tarvik_tests::image_metadata_test {

using namespace tarvik;

// Each change made here is a step of its own.
constexpr JournalStepHandle ownStep = JournalStepHandle::ownStep();

namespace {

using Kind = ImageContentType::Kind;

QImage sampleImage()
{
    QImage image(48, 32, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    // The unnamed painter is destroyed at the end of this statement, so painting is finished
    // before the image is returned. The left 24 of 48 columns turn yellow and the rest stay green.
    QPainter(&image).fillRect(0, 0, 24, 32, Qt::yellow);
    return image;
}

// Writes the size it is given, not one computed from the body, so a caller can build boxes that
// lie about their length. The size goes out as four bytes, highest first: 24 becomes 00 00 00 18.
QByteArray box(const QByteArray &type, quint32 size, const QByteArray &body = {})
{
    QByteArray out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = char(size >> (24 - 8 * i));
    return out + type + body;
}

// A QuickTime-like file: a movie box whose child claims to hold its parent, the
// kind of structure on which exiv2 0.27's QuickTime parser never returns.
QByteArray loopingQuickTime()
{
    // The movie sizes nest: 8 bytes for the inner moov header, 16 for the trak around it, 24 for
    // the outer moov. A size of 0 on mdat means that it runs to the end of the file.
    return box("ftyp", 20, "qt  \0\0\0\0qt  ") + box("moov", 24, box("trak", 16, box("moov", 8)))
           + box("mdat", 0);
}

QByteArray little16(quint16 value)
{
    // Low byte first, as the "II" byte order of the TIFF header demands: 0x8769 becomes 69 87.
    return QByteArray(1, char(value & 0xFF)) + char(value >> 8);
}

QByteArray little32(quint32 value)
{
    return little16(quint16(value & 0xFFFF)) + little16(quint16(value >> 16));
}

// A JPEG whose EXIF block is damaged: its APP1 segment claims more bytes than the
// file has, or its first IFD points at itself as the EXIF IFD and as the next IFD.
QByteArray damagedExif(const QString &kind, const QByteArray &jpeg)
{
    // The length 4 is given because the literal ends in a NUL that would otherwise be lost. The
    // header takes 8 bytes, so offset 8 places the first IFD directly behind it.
    QByteArray tiff = QByteArray("II*\0", 4) + little32(8);
    // One entry: the EXIF IFD pointer, type 4 (a 32-bit number), one value. That value is 8, the
    // offset of this very IFD, so following it leads back here.
    tiff += little16(1) + little16(0x8769) + little16(4) + little32(1) + little32(8);
    // The offset of the next IFD, which is 8 again and closes the second loop.
    tiff += little32(8);
    const QByteArray exif = "Exif" + QByteArray(2, '\0') + tiff;
    // A JPEG segment length counts its own two bytes but not the marker. The TIFF part is 26 bytes
    // and the Exif prefix 6, so the honest value is 34, while the overrun variant claims 65520.
    const quint16 length = kind == QLatin1String("app1-overrun") ? 0xFFF0 : exif.size() + 2;
    const QByteArray app1 = QByteArray("\xFF\xE1") + char(length >> 8) + char(length & 0xFF);
    // The rest of the picture is left out here, so the file ends after 38 bytes, far short of the
    // claimed length.
    if (kind == QLatin1String("app1-overrun"))
        return jpeg.left(2) + app1 + exif;
    // The first two bytes are the JPEG start marker, which must stay in front. The new segment
    // goes right behind it and the remaining picture data follows unchanged.
    return jpeg.left(2) + app1 + exif + jpeg.mid(2);
}

// Characters outside Latin-1 make a wrong text encoding show up in the comparisons.
const QString title = QStringLiteral("Sunset über Zürich — 東京");
// The ampersand, quotes and angle brackets have a meaning in XML, so they must survive being
// escaped and unescaped in the XMP block.
const QString caption = QStringLiteral("Two people & a dog, \"quoted\", on the <pier>");

} // namespace

class ImageMetadataTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Points the standard writable locations at test directories, away from the user's own
        // data.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        // The result is empty when the program is not found, and the tests take an empty path as
        // the sign to skip.
        m_exiftool = QStandardPaths::findExecutable(QStringLiteral("exiftool"));
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("hasIptc");
        QTest::newRow("JPEG") << "photo.jpg" << QByteArray("JPEG") << int(Kind::Jpeg) << true;
        QTest::newRow("PNG") << "drawing.png" << QByteArray("PNG") << int(Kind::Png) << true;
        QTest::newRow("TIFF") << "scan.tif" << QByteArray("TIFF") << int(Kind::Tiff) << true;
        // WebP has no IPTC block; title and caption live in its EXIF and XMP.
        QTest::newRow("WebP") << "web.webp" << QByteArray("WEBP") << int(Kind::WebP) << false;
        // The bytes are PNG although the name says JPEG, so the row passes only if the kind is
        // taken from the content and the rewrite keeps it.
        QTest::newRow("PNG named .jpg")
            << "disguised.jpg" << QByteArray("PNG") << int(Kind::Png) << true;
    }

    void roundTrip()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, format);
        QFETCH(int, kind);
        QFETCH(bool, hasIptc);
        const QString path = m_dir.filePath(name);
        QVERIFY(sampleImage().save(path, format.constData()));
        // A mode that differs from the common 0644 default, so a rewrite that replaced the file
        // without carrying its permissions over would be noticed.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner
                                                | QFile::ReadGroup));
        // Read back instead of reusing the flags above, because Qt also reports the rights of the
        // current user as separate bits.
        const QFile::Permissions permissions = QFile::permissions(path);

        ImageServices services;
        const ChannelReply written = services.writeImageMetadata(ownStep, path, title, caption);
        QVERIFY2(written.isSuccess(), qPrintable(written.errorText()));
        QVERIFY(written.value().isNull());

        // One title comes back under two keys, headline and description. The whole map is
        // compared, so an extra key fails as surely as a missing one.
        const QVariantMap expected{{"headline", title}, {"description", title},
                                   {"caption", caption}};
        QCOMPARE(services.readImageMetadata(path).value().toMap(), expected);

        // Still the same kind of file, still the same picture, same permissions.
        QCOMPARE(int(ImageContentType::ofFile(path)), kind);
        QCOMPARE(QImage(path).size(), sampleImage().size());
        QCOMPARE(QFile::permissions(path), permissions);

        // Skipping comes this late so that the checks above still run on machines without
        // exiftool.
        if (m_exiftool.isEmpty())
            QSKIP("exiftool is not available for the independent check");
        const QVariantMap tags = exiftool(path);
        // The UTF8 mark matters as much as the text: IPTC has no fixed encoding, and a reader
        // without the mark may take the bytes for another character set.
        if (hasIptc) {
            QCOMPARE(tags.value("IPTC:Headline").toString(), title);
            QCOMPARE(tags.value("IPTC:Caption-Abstract").toString(), caption);
            QCOMPARE(tags.value("IPTC:CodedCharacterSet").toString(), QStringLiteral("UTF8"));
        }
        QCOMPARE(tags.value("IFD0:ImageDescription").toString(), title);
        QCOMPARE(tags.value("XMP-dc:Title").toString(), title);
        QCOMPARE(tags.value("XMP-dc:Description").toString(), caption);
    }

    // Passing std::nullopt for a field means leaving it as it is. Three writes to the same file
    // show this for the caption first and then for the title.
    void titleAloneKeepsTheCaption()
    {
        const QString path = m_dir.filePath(QStringLiteral("twice.jpg"));
        QVERIFY(sampleImage().save(path));
        ImageServices services;
        QVERIFY(services.writeImageMetadata(ownStep, path, QStringLiteral("First"), caption).isSuccess());
        QVERIFY(services.writeImageMetadata(ownStep, path, QStringLiteral("Second"), std::nullopt)
                    .isSuccess());
        const QVariantMap expected{{"headline", "Second"}, {"description", "Second"},
                                   {"caption", caption}};
        QCOMPARE(services.readImageMetadata(path).value().toMap(), expected);
        // Captions alone leave the title as it was.
        QVERIFY(services.writeImageMetadata(ownStep, path, std::nullopt, QStringLiteral("New")).isSuccess());
        QCOMPARE(services.readImageMetadata(path).value().toMap().value("headline"),
                 QVariant("Second"));
    }

    void writeKeepsOtherMetadata()
    {
        if (m_exiftool.isEmpty())
            QSKIP("exiftool is not available to make the fixture");
        const QString path = m_dir.filePath(QStringLiteral("camera.jpg"));
        QVERIFY(sampleImage().save(path));
        // The German title sits beside the default one in the same XMP property, so a write that
        // replaced the whole property would drop it.
        runExiftool({"-Make=Tarvik Test Camera", "-DateTimeOriginal=2011:03:13 10:20:30",
                     "-IPTC:Keywords=beach", "-XMP-dc:Title-de=Sonnenuntergang", path});
        QVERIFY(ImageServices().writeImageMetadata(ownStep, path, title, caption).isSuccess());
        // The extra arguments widen the query, which by default asks for no EXIF tag but
        // ImageDescription.
        const QVariantMap tags = exiftool(path, {"-EXIF:all", "-XMP-dc:Title-de"});
        QCOMPARE(tags.value("IFD0:Make").toString(), QStringLiteral("Tarvik Test Camera"));
        QCOMPARE(tags.value("ExifIFD:DateTimeOriginal").toString(),
                 QStringLiteral("2011:03:13 10:20:30"));
        QCOMPARE(tags.value("IPTC:Keywords").toString(), QStringLiteral("beach"));
        QCOMPARE(tags.value("XMP-dc:Title-de").toString(), QStringLiteral("Sonnenuntergang"));
        QCOMPARE(tags.value("XMP-dc:Title").toString(), title);
    }

    // An empty expected map stands for a successful reply without any keys, which is also what
    // missing and unreadable files have to give.
    void readWhatIsThere_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QVariantMap>("expected");
        QTest::newRow("JPEG without metadata") << "plain" << QVariantMap();
        QTest::newRow("description only")
            << "description" << QVariantMap{{"description", "Harbour at dusk"}};
        QTest::newRow("Latin-1 IPTC from an older program")
            << "latin1" << QVariantMap{{"headline", "Café"}};
        // exiv2 0.27 misreads where exiftool puts the EXIF item of a HEIC file.
        QTest::newRow("HEIC") << "heic" << QVariantMap();
        QTest::newRow("HEIC with its boxes cut off") << "heic-truncated" << QVariantMap();
        QTest::newRow("XMP only") << "xmp" << QVariantMap{{"headline", "Pier"},
                                                          {"caption", "Gulls"}};
        QTest::newRow("text named .jpg") << "text" << QVariantMap();
        QTest::newRow("zero bytes") << "empty" << QVariantMap();
        QTest::newRow("missing file") << "missing" << QVariantMap();
        QTest::newRow("truncated JPEG") << "truncated" << QVariantMap();
        QTest::newRow("looping QuickTime named .jpg") << "quicktime" << QVariantMap();
        QTest::newRow("APP1 longer than the file") << "app1-overrun" << QVariantMap();
        QTest::newRow("IFD pointing at itself") << "ifd-loop" << QVariantMap();
    }

    void readWhatIsThere()
    {
        QFETCH(QString, fixture);
        QFETCH(QVariantMap, expected);
        const QString path = makeFixture(fixture);
        // Kept for the last comparison: reading must not alter a single byte, even in a damaged
        // file.
        const QByteArray before = FixtureFiles::read(path);
        const ChannelReply reply = ImageServices().readImageMetadata(path);
        QVERIFY(reply.isSuccess());
        QCOMPARE(reply.value().toMap(), expected);
        QCOMPARE(FixtureFiles::read(path), before);
    }

    void writeFailuresLeaveTheFile_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("message");
        // The message tells the two kinds of failure apart: a file that cannot be opened as an
        // image, and a real image that cannot be written back.
        const QString open = QStringLiteral("Could not open image");
        const QString destination = QStringLiteral("Could not create image destination");
        QTest::newRow("text named .jpg") << "text" << open;
        QTest::newRow("zero bytes") << "empty" << open;
        QTest::newRow("missing file") << "missing" << open;
        QTest::newRow("looping QuickTime named .jpg") << "quicktime" << open;
        QTest::newRow("HEIC, which exiv2 cannot write") << "heic" << destination;
        QTest::newRow("read-only file") << "readonly" << destination;
    }

    void writeFailuresLeaveTheFile()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, message);
        // Permission bits do not stop root, so the write would succeed and the row would fail for
        // no good reason.
        if (fixture == QLatin1String("readonly") && ::geteuid() == 0)
            QSKIP("root may write any file");
        const QString path = makeFixture(fixture);
        const QByteArray before = FixtureFiles::read(path);
        const ChannelReply reply = ImageServices().writeImageMetadata(ownStep, path, title, caption);
        QVERIFY(reply.isError());
        QCOMPARE(reply.code(), QStringLiteral("META_ERROR"));
        QCOMPARE(reply.message(), message);
        QCOMPARE(FixtureFiles::read(path), before);
        // No temporary copy is left behind.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Hidden | QDir::Files)
                     .filter(QStringLiteral(".fixture-")),
                 QStringList());
    }

    void damagedJpegNeverBreaksFurther_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("truncated") << "truncated";
        QTest::newRow("APP1 longer than the file") << "app1-overrun";
        QTest::newRow("IFD pointing at itself") << "ifd-loop";
    }

    void damagedJpegNeverBreaksFurther()
    {
        // exiv2 may or may not manage to rewrite a damaged file; either way the
        // original stays whole when it fails, and nothing crashes or hangs.
        QFETCH(QString, fixture);
        const QString path = makeFixture(fixture);
        const QByteArray before = FixtureFiles::read(path);
        const ChannelReply reply = ImageServices().writeImageMetadata(ownStep, path, title, caption);
        // A success is accepted as it is; the conditions below bind failures alone.
        if (reply.isError()) {
            QCOMPARE(reply.code(), QStringLiteral("META_ERROR"));
            QCOMPARE(FixtureFiles::read(path), before);
        }
    }

private:
    // Returns the path of a freshly built file. Fixtures without a branch of their own, such as
    // "plain" or "readonly", start as an ordinary JPEG of the sample image, and the later steps
    // then alter what is on disk, so their order counts.
    QString makeFixture(const QString &fixture)
    {
        const QString path = m_dir.filePath(QStringLiteral("fixture-") + fixture
                                            + (fixture.startsWith("heic") ? ".heic" : ".jpg"));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        // The same fixture name gives the same path in each test, so what an earlier test left
        // there has to go first.
        QFile::remove(path);
        if (fixture == QLatin1String("missing"))
            return path;
        if (fixture == QLatin1String("text"))
            FixtureFiles::write(path, "Dear diary,\nnot a photo.\n");
        else if (fixture == QLatin1String("empty"))
            FixtureFiles::write(path, {});
        else if (fixture == QLatin1String("quicktime"))
            FixtureFiles::write(path, loopingQuickTime());
        else if (fixture.startsWith(QLatin1String("heic")))
            makeHeic(path);
        else
            sampleImage().save(path, "JPEG");

        if (fixture == QLatin1String("description") || fixture == QLatin1String("heic"))
            runExiftool({"-ImageDescription=Harbour at dusk", path});
        if (fixture == QLatin1String("xmp"))
            runExiftool({"-XMP-dc:Title=Pier", "-XMP-dc:Description=Gulls", path});
        if (fixture == QLatin1String("latin1"))
            runExiftool({"-charset", "iptc=Latin", "-IPTC:Headline=Café", path});
        // Reads back the good JPEG saved above and replaces it with the damaged variant built from
        // it.
        if (fixture == QLatin1String("app1-overrun") || fixture == QLatin1String("ifd-loop"))
            FixtureFiles::write(path, damagedExif(fixture, FixtureFiles::read(path)));
        if (fixture == QLatin1String("heic-truncated"))
            FixtureFiles::write(path, FixtureFiles::read(path).left(300));
        // The description is added before the cut, since exiftool needs a whole file to work on.
        // Only the first third of the bytes is then kept.
        if (fixture == QLatin1String("truncated")) {
            runExiftool({"-ImageDescription=Harbour at dusk", path});
            QByteArray bytes = FixtureFiles::read(path);
            FixtureFiles::write(path, bytes.left(bytes.size() / 3));
        }
        // This has to stay the last step, because the ones before it still write to the file.
        if (fixture == QLatin1String("readonly"))
            QFile::setPermissions(path, QFile::ReadOwner);
        return path;
    }

    // A void function, since QVERIFY and QSKIP expand to a bare return, which would not compile
    // inside makeFixture with its QString result.
    void makeHeic(const QString &path)
    {
        if (!FixtureFiles::haveHeifEnc())
            QSKIP("heif-enc is not available");
        QVERIFY(FixtureFiles::writeHeic(path, sampleImage()));
    }

    void runExiftool(const QStringList &arguments)
    {
        if (m_exiftool.isEmpty())
            QSKIP("exiftool is not available to make the fixture");
        QProcess process;
        // Without -overwrite_original exiftool would leave a backup copy of each edited file in
        // the test directory.
        process.start(m_exiftool, QStringList{"-q", "-overwrite_original"} + arguments);
        QVERIFY(process.waitForFinished(60000));
        QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
    }

    // What exiftool, as an independent reader, finds in the file (group:tag keys).
    QVariantMap exiftool(const QString &path, const QStringList &extra = {})
    {
        // The -G1 option puts the specific group into each key, as in "IFD0:Make", and -j prints
        // an array with one object per file, of which there is one here. A timeout or unparsable
        // output gives an empty map, so the caller's comparisons fail on empty strings.
        QProcess process;
        process.start(m_exiftool, QStringList{"-j", "-G1", "-IPTC:all", "-XMP:all",
                                              "-EXIF:ImageDescription"}
                                      + extra + QStringList{path});
        if (!process.waitForFinished(60000))
            return {};
        return QJsonDocument::fromJson(process.readAllStandardOutput())
            .array()
            .first()
            .toObject()
            .toVariantMap();
    }

    // Deleted with its contents when the test object is destroyed.
    QTemporaryDir m_dir;
    QString m_exiftool;
};

} // namespace tarvik_tests::image_metadata_test

// The moc include that follows is required because the Q_OBJECT class is defined in this source
// file and not in a header.
TARVIK_TEST_MAIN(tarvik_tests::image_metadata_test::ImageMetadataTest)
#include "image_metadata_test.moc"
