// The capture date and position the reader finds, against exiftool's, over a
// set of files shaped like those phones and cameras write: every container,
// orientations, time-zone offsets, sub-seconds, GPS in the forms seen in the
// wild (whole seconds, decimal minutes, full-range unsigned seconds, one decimal
// degree value, altitudes below the sea).
#include "exif_test_files.h"
#include "services/metadata/exif_service.h"
#include "support/test_main.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

namespace tarvik_tests::exif_exiftool_agreement_test {

using namespace tarvik;

using namespace ExifTestFiles;

namespace {

using Rationals = std::vector<std::pair<quint32, quint32>>;

// A GPS IFD as a phone writes it, with a camera's date and orientation.
QByteArray phoneBlock(const char *date, const char *latRef, const Rationals &lat,
                      const char *lonRef, const Rationals &lon, const Rationals &alt,
                      quint8 altRef)
{
    TiffBuilder tiff;
    // The orientation is a SHORT written by hand as the bytes 00 06, high byte first, so it reads
    // as 6. The date goes into DateTime (0x0132) alone, so files made from this block test the
    // fallback used when DateTimeOriginal is absent.
    tiff.ifd0 = {TiffBuilder::ascii(0x0110, "Phone"), {0x0112, 3, 1, QByteArray("\0\x06", 2)},
                 TiffBuilder::ascii(0x0132, date)};
    // The count of each coordinate is the number of rationals passed in: three for degrees,
    // minutes and seconds, one for a single decimal degree value.
    tiff.gps = {{0x0000, 1, 4, QByteArray("\x02\x02\0\0", 4)},
                TiffBuilder::ascii(0x0001, latRef),
                {0x0002, 5, quint32(lat.size()), rationals(lat)},
                TiffBuilder::ascii(0x0003, lonRef),
                {0x0004, 5, quint32(lon.size()), rationals(lon)}};
    // An empty list leaves out both altitude tags, so the reader must then report a position
    // without an altitude.
    if (!alt.empty()) {
        tiff.gps.push_back({0x0005, 1, 1, QByteArray(1, char(altRef))});
        tiff.gps.push_back({0x0006, 5, 1, rationals(alt)});
    }
    return tiff.build();
}

} // namespace

// Qt Test runs initTestCase() first; it makes the files and collects their paths in m_files. The
// comparison then hands that whole list to one exiftool run and reads each file again through
// ExifService.
class ExifExiftoolAgreementTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QStringList m_files;

    void add(const QString &path)
    {
        // A failed check returns from add() only, so the loop that called it goes on, with this
        // path left out. The failure is still recorded against initTestCase(), and Qt Test then
        // runs no test function.
        QVERIFY2(!path.isEmpty(), "a fixture could not be made");
        m_files << path;
    }

    // Makes an untagged picture and returns its path, or an empty string if saving fails. The
    // suffix selects the format, so TIFF and WebP need the matching Qt image plugins.
    QString picture(const QString &name)
    {
        const QString path = m_dir.filePath(name);
        const QString format = QFileInfo(name).suffix().toLower();
        if (format == QLatin1String("jpg"))
            return FixtureFiles::makeJpeg(m_dir.path(), name, {120, 80});
        QImage image(48, 32, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        return image.save(path, format.toLatin1()) ? path : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Tag sets as phones and cameras write them.
        const QList<QStringList> tagSets = {
            {"-Make=Apple", "-Model=iPhone 13", "-Orientation#=6",
             "-DateTimeOriginal=2022:07:14 18:03:27", "-OffsetTimeOriginal=+02:00",
             "-SubSecTimeOriginal=532", "-GPSLatitude=48.858222", "-GPSLatitudeRef=N",
             "-GPSLongitude=2.2945", "-GPSLongitudeRef=E", "-GPSAltitude=35.2",
             "-GPSAltitudeRef#=0"},
            {"-Make=Google", "-Model=Pixel 7", "-Orientation#=1",
             "-DateTimeOriginal=2023:01:02 07:45:00", "-OffsetTimeOriginal=-08:00",
             "-SubSecTimeOriginal=07", "-GPSLatitude=37.422", "-GPSLatitudeRef=N",
             "-GPSLongitude=122.084", "-GPSLongitudeRef=W"},
            {"-Make=samsung", "-Model=SM-G991B", "-Orientation#=8",
             "-DateTimeOriginal=2021:12:31 23:59:59", "-OffsetTimeOriginal=+11:00",
             "-GPSLatitude=33.8568", "-GPSLatitudeRef=S", "-GPSLongitude=151.2153",
             "-GPSLongitudeRef=E", "-GPSAltitude=3.5", "-GPSAltitudeRef#=1"},
            {"-Make=Canon", "-Model=Canon EOS R5", "-Orientation#=3",
             "-DateTimeOriginal=2020:02:29 12:00:00", "-OffsetTimeOriginal=+00:00",
             "-SubSecTimeOriginal=45"},
            {"-Make=SONY", "-Model=ILCE-7M4", "-ModifyDate=2019:05:12 08:30:00"},
            {"-Make=FUJIFILM", "-DateTimeOriginal=2018:10:10 10:10:10",
             "-GPSLatitude=0.0001", "-GPSLatitudeRef=S", "-GPSLongitude=179.9999",
             "-GPSLongitudeRef=W"},
        };
        // Seven containers times six tag sets give 42 files; the four hand-made blocks further
        // down bring the total to 46.
        const QStringList containers = {"jpg", "png", "tiff", "webp", "heic", "HIF", "avif"};
        // Runs on through both loops, so no two names clash: f1.jpg to f6.jpg, f7.png and so on to
        // f42.avif, then raw43.jpg to raw46.jpg.
        int n = 0;
        for (const QString &container : containers) {
            for (const QStringList &tags : tagSets) {
                const QString name = QStringLiteral("f%1.%2").arg(++n).arg(container);
                // The HEIF family takes its tags while the file is being made; the other
                // containers start as a plain picture that exiftool tags afterwards.
                if (container == QLatin1String("heic") || container == QLatin1String("avif")) {
                    add(makeHeif(m_dir.path(), name, tags));
                } else if (container == QLatin1String("HIF")) {
                    add(makeHeif(m_dir.path(), name, tags, "heix"));
                } else {
                    const QString path = picture(name);
                    QVERIFY(!path.isEmpty() && FixtureFiles::exiftool(path, tags));
                    add(path);
                }
            }
        }
        // GPS forms exiftool does not write itself, in a phone's JPEG.
        const QByteArray jpeg = FixtureFiles::read(FixtureFiles::makeJpeg(m_dir.path(), "base.jpg", {120, 80}));
        // The first latitude is 48 + 51/60 + 25.64660003/3600, about 48.857124; its numerator
        // 2564660003 is above 2147483647 and would turn negative if read as signed. The second is
        // 33 + 51.3408/60 = 33.85568, negative for south, with altitude reference 1 turning 12/10
        // into -1.2. The third has one rational per coordinate, 48.8584 and -122.084, and no
        // altitude. The fourth has 4294967295/4294967295, which is exactly one second.
        const QList<QByteArray> blocks = {
            phoneBlock("2022:03:04 05:06:07", "N", {{48, 1}, {51, 1}, {2564660003u, 100000000}},
                       "E", {{2, 1}, {17, 1}, {4012, 100}}, {{35, 1}}, 0),
            phoneBlock("2022:03:04 05:06:08", "S", {{33, 1}, {513408, 10000}, {0, 1}}, "E",
                       {{151, 1}, {129180, 10000}, {0, 1}}, {{12, 10}}, 1),
            phoneBlock("2022:03:04 05:06:09", "N", {{488584, 10000}}, "W",
                       {{1220840, 10000}}, {}, 0),
            phoneBlock("2022:03:04 05:06:10", "N", {{64, 1}, {8, 1}, {3000000000u, 100000000}},
                       "W", {{21, 1}, {56, 1}, {4294967295u, 4294967295u}},
                       {{4000000000u, 1000000}}, 0),
        };
        // All blocks go into the same base JPEG, so these files differ only in their EXIF. The
        // base itself is not added to m_files.
        for (const QByteArray &block : blocks) {
            const QString path = m_dir.filePath(QStringLiteral("raw%1.jpg").arg(++n));
            QVERIFY(FixtureFiles::write(path, withExifSegment(jpeg, block)));
            add(path);
        }
    }

    // Where exiftool reads a file without a warning, the reader finds the same
    // date (DateTimeOriginal, else DateTime) and the same position.
    void agreesWithExiftool()
    {
        // With -n the values come as plain numbers, which the isDouble() checks below rely on, and
        // -G1 puts the group name in front of each key. The Composite coordinates already carry
        // the sign taken from the N/S and E/W references.
        const QByteArray json = FixtureFiles::exiftoolOutput(
            QStringList{"-j", "-n", "-G1", "-a", "-ExifIFD:DateTimeOriginal", "-IFD0:ModifyDate",
                        "-Composite:GPSLatitude", "-Composite:GPSLongitude",
                        "-Composite:GPSAltitude", "-ExifTool:Warning"}
            + m_files);
        const QJsonArray seen = QJsonDocument::fromJson(json).array();
        // Output that is not valid JSON gives an empty array and fails here, instead of letting
        // the loop pass with nothing to compare.
        QCOMPARE(seen.size(), m_files.size());
        int compared = 0;
        int agreed = 0;
        QStringList differences;
        for (const QJsonValue &entry : seen) {
            const QJsonObject tags = entry.toObject();
            const QString path = tags["SourceFile"].toString();
            if (tags.contains("ExifTool:Warning")) {
                qInfo("%s: exiftool warns \"%s\"; not compared", qPrintable(path),
                      qPrintable(tags["ExifTool:Warning"].toString()));
                continue;
            }
            ++compared;
            const QJsonValue dateText = tags.contains("ExifIFD:DateTimeOriginal")
                ? tags["ExifIFD:DateTimeOriginal"]
                : tags["IFD0:ModifyDate"];
            // The expected date comes from the text of the date tag alone. The reader must
            // therefore keep the time as written: 18:03:27 with an offset of +02:00 and
            // sub-seconds 532 is still expected as 18:03:27.
            const std::optional<QDateTime> expectedDate =
                ExifService::parseExifDateTime(dateText.toString());
            const std::optional<QDateTime> date = ExifService::readDateTimeOriginalNow(path);
            const std::optional<GpsLocation> gps = ExifService::readGpsLocationNow(path);
            const bool hasPosition = tags["Composite:GPSLatitude"].isDouble()
                && tags["Composite:GPSLongitude"].isDouble();
            // Presence has to match both ways: a position found where exiftool has none, as in the
            // Canon and SONY sets, counts as a difference too.
            bool same = date == expectedDate && gps.has_value() == hasPosition;
            if (same && gps) {
                // A tolerance of 1e-9 degrees is about a tenth of a millimetre on the ground, so
                // it absorbs only rounding. Whether an altitude exists is compared before its
                // value, so the optional is read only when it is set.
                same = qAbs(gps->latitude() - tags["Composite:GPSLatitude"].toDouble()) < 1e-9
                    && qAbs(gps->longitude() - tags["Composite:GPSLongitude"].toDouble()) < 1e-9
                    && gps->altitude().has_value() == tags["Composite:GPSAltitude"].isDouble()
                    && (!gps->altitude()
                        || qAbs(*gps->altitude() - tags["Composite:GPSAltitude"].toDouble())
                               < 1e-9);
            }
            if (same)
                ++agreed;
            else
                differences << QFileInfo(path).fileName();
        }
        // Printed before the checks, so the counts are in the log even when a check fails.
        qInfo("agreement with exiftool: %d of %d files (%d made)", agreed, compared,
              int(m_files.size()));
        QCOMPARE(differences, QStringList());
        // At most two files may drop out because of a warning, so 44 of the 46 must really have
        // been compared.
        QVERIFY(compared >= m_files.size() - 2);
    }
};

} // namespace tarvik_tests::exif_exiftool_agreement_test

TARVIK_TEST_GUILESS_MAIN(tarvik_tests::exif_exiftool_agreement_test::ExifExiftoolAgreementTest)
#include "exif_exiftool_agreement_test.moc"
