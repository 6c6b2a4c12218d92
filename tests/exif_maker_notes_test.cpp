// Photos with the maker notes of many makes, made here with exiftool from tags
// written for this test, must come out of a date write and a place write with
// every other tag as exiftool read it before, and without a new warning.
#include "exif_test_files.h"
#include "services/metadata/exif_service.h"
#include "support/fixture_files.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace tarvik_tests::exif_maker_notes_test {

using namespace tarvik;

// Each change made here is a step of its own.
constexpr JournalStepHandle ownStep = JournalStepHandle::ownStep();

namespace {

// Where a maker note's own offsets count from.
enum class Base { Tiff, MakerNote, InnerTiff };

// The type decides how noteBytes swaps the value: 3 is a 16-bit number, 4 a 32-bit one, 5 a pair
// of 32-bit numbers, while 2 and 7 are taken as plain bytes.
struct NoteEntry
{
    quint16 tag;
    quint16 type;
    // Counts units of the type, not bytes, and is written as given: three 32-bit numbers have
    // count 3 and a value of 12 bytes.
    quint32 count;
    QByteArray value; // big-endian
};

// The header goes into the note byte for byte, so a byte order or directory offset named inside it
// must agree with `little` and with the header's own length.
struct MakerNote
{
    QByteArray header;
    bool little = false;
    Base base = Base::Tiff;
    qsizetype innerTiff = 0; // offset of the note's own TIFF header, for InnerTiff
    QList<NoteEntry> entries;
};

QByteArray be16(quint16 v)
{
    QByteArray b(2, '\0');
    qToBigEndian(v, b.data());
    return b;
}

QByteArray be32(quint32 v)
{
    QByteArray b(4, '\0');
    qToBigEndian(v, b.data());
    return b;
}

QByteArray text(const char *s, int size)
{
    QByteArray b(s);
    b.resize(size, '\0');
    return b;
}

// The note with its values after its directory, their offsets counted from
// `base`, the note's own place in the TIFF block being `at`.
QByteArray noteBytes(const MakerNote &note, quint32 at)
{
    const auto put16 = [&](QByteArray &out, quint16 v) {
        char b[2];
        note.little ? qToLittleEndian(v, b) : qToBigEndian(v, b);
        out.append(b, 2);
    };
    const auto put32 = [&](QByteArray &out, quint32 v) {
        char b[4];
        note.little ? qToLittleEndian(v, b) : qToBigEndian(v, b);
        out.append(b, 4);
    };
    // Values too long for their entry start after the header, a two-byte entry count, twelve bytes
    // for each entry and the four-byte link to a next directory. The first row below has no header
    // and three entries: 0 + 2 + 36 + 4 = 42.
    const qsizetype dataStart = note.header.size() + 2 + 12 * note.entries.size() + 4;
    // Where the offsets count from, as a position within the note. The TIFF header lies `at` bytes
    // before the note, hence the minus sign. In the first row with `at` 200 the first long value
    // gets 42 + 200 = 242; in the InnerTiff row, whose own TIFF header stands at 10, it gets 60 -
    // 10 = 50.
    const qsizetype origin = note.base == Base::Tiff ? -qsizetype(at)
        : note.base == Base::MakerNote ? 0 : note.innerTiff;
    QByteArray out = note.header;
    QByteArray data;
    put16(out, quint16(note.entries.size()));
    for (const NoteEntry &entry : note.entries) {
        put16(out, entry.tag);
        put16(out, entry.type);
        put32(out, entry.count);
        QByteArray value = entry.value;
        // A rational is two 32-bit numbers, so it is swapped as two groups of four. Swapping it
        // whole, as one group of eight, would also exchange numerator and denominator.
        const int unit = entry.type == 3 ? 2 : (entry.type == 4 || entry.type == 5) ? 4 : 1;
        if (note.little && unit > 1) {
            for (qsizetype i = 0; i + unit <= value.size(); i += unit)
                std::reverse(value.begin() + i, value.begin() + i + unit);
        }
        // TIFF keeps a value of up to four bytes in the entry itself, aligned to the left: the
        // big-endian short 2 becomes 00 02 00 00. A longer one leaves its offset here instead.
        if (value.size() <= 4) {
            out.append(value.leftJustified(4, '\0'));
        } else {
            put32(out, quint32(dataStart + data.size() - origin));
            data.append(value);
            // Keeps the next value at an even distance from the start of the data. The 13-byte
            // "AUTO" takes 14 bytes here, while its entry still counts 13.
            if (data.size() % 2)
                data.append('\0');
        }
    }
    put32(out, 0);
    return out + data;
}

// The offset of the MakerNote value inside the TIFF block of a JPEG.
std::optional<quint32> makerNoteOffset(const QByteArray &jpeg)
{
    // Offsets inside the block count from the TIFF header, six bytes after this signature, not
    // from the start of the file. Expects a well-formed block, such as exiftool writes.
    const qsizetype exif = jpeg.indexOf(QByteArray("Exif\0\0", 6));
    if (exif < 0)
        return std::nullopt;
    const QByteArray tiff = jpeg.mid(exif + 6);
    const bool little = tiff.startsWith("II");
    const auto u16 = [&](qsizetype at) {
        return little ? qFromLittleEndian<quint16>(tiff.constData() + at)
                      : qFromBigEndian<quint16>(tiff.constData() + at);
    };
    const auto u32 = [&](qsizetype at) {
        return little ? qFromLittleEndian<quint32>(tiff.constData() + at)
                      : qFromBigEndian<quint32>(tiff.constData() + at);
    };
    // Walks one directory: two bytes of entry count, then entries of twelve bytes with the tag at
    // 0 and the value field at 8. That field is an offset for both tags asked for here, since the
    // Exif pointer holds one and a maker note is longer than four bytes.
    const auto find = [&](quint32 ifd, quint16 tag) -> std::optional<quint32> {
        for (int i = 0; i < u16(ifd); ++i) {
            if (u16(ifd + 2 + 12 * i) == tag)
                return u32(ifd + 2 + 12 * i + 8);
        }
        return std::nullopt;
    };
    const std::optional<quint32> exifIfd = find(u32(4), 0x8769);
    return exifIfd ? find(*exifIfd, 0x927C) : std::nullopt;
}

// Keys come out as "group:tag" through -G1. Duplicates are kept by -a and unknown tags by -u, and
// -n leaves numbers unconverted, so wording does not hide a changed value. Output that is no JSON
// gives an empty object.
QJsonObject allTags(const QString &path, const QStringList &extra = {})
{
    const QByteArray json = FixtureFiles::exiftoolOutput(
        QStringList{"-j", "-a", "-G1", "-n", "-u"} + extra + QStringList{path});
    return QJsonDocument::fromJson(json).array().at(0).toObject();
}

// Tags that may differ after a good write: the file's name, size and times, and composites, which
// exiftool derives from other tags. A warning is let through, so one that a write causes counts as
// a new tag.
bool isFileLevel(const QString &key)
{
    return key == "SourceFile" || key.startsWith("System:") || key.startsWith("File:")
        || key.startsWith("Composite:")
        || (key.startsWith("ExifTool:") && key != "ExifTool:Warning");
}

QStringList validationWarnings(const QString &path)
{
    const QJsonObject all = allTags(path, {"-validate", "-warning"});
    QStringList warnings;
    for (auto it = all.begin(); it != all.end(); ++it) {
        if (it.key().contains("Warning") || it.key().contains("Validate"))
            warnings << it.key() + " " + it.value().toVariant().toString();
    }
    return warnings;
}

int comparedFiles = 0;
int comparedTags = 0;

} // namespace

} // namespace tarvik_tests::exif_maker_notes_test

// Lets a MakerNote be a column of test data. The macro needs the global namespace, so the test's
// own is closed around it.
Q_DECLARE_METATYPE(tarvik_tests::exif_maker_notes_test::MakerNote)

namespace tarvik_tests::exif_maker_notes_test {

class ExifMakerNotesTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Returns the photo's path, or an empty string when a step fails or the note has moved between
    // the two writes. The note's length does not depend on `at`, so the first write, made with
    // `at` 0, can show where the second will land.
    QString makePhoto(const QString &name, const QString &make, const QString &model,
                      const MakerNote &note)
    {
        const QString path = FixtureFiles::makeJpeg(m_dir.path(), name + ".jpg", {64, 48});
        const QString thumbnail =
            FixtureFiles::makeJpeg(m_dir.path(), name + "-thumb.jpg", {32, 24});
        const QString blob = m_dir.filePath(name + ".bin");
        const QStringList tags{"-Make=" + make, "-Model=" + model,
                               "-DateTimeOriginal=2018:05:01 10:00:00",
                               "-CreateDate=2018:05:01 10:00:00",
                               "-ModifyDate=2018:05:01 10:00:00", "-ExposureTime=1/250",
                               "-FNumber=5.6", "-ISO=200", "-Orientation#=1",
                               "-ThumbnailImage<=" + thumbnail, "-MakerNotes<=" + blob};
        // The note lands where exiftool puts it; offsets counted from the block's
        // start need that place, which a second write of the same size keeps.
        if (!FixtureFiles::write(blob, noteBytes(note, 0)) || !FixtureFiles::exiftool(path, tags))
            return {};
        const std::optional<quint32> at = makerNoteOffset(FixtureFiles::read(path));
        if (!at || !FixtureFiles::write(blob, noteBytes(note, *at))
            || !FixtureFiles::exiftool(path, {"-MakerNotes<=" + blob}))
            return {};
        return makerNoteOffset(FixtureFiles::read(path)) == at ? path : QString();
    }

    // Every tag exiftool reads in `before` and `after` is the same but those
    // in the asked groups or names; the number of tags compared.
    static int compareTags(const QJsonObject &before, const QJsonObject &after,
                           const QStringList &asked)
    {
        // An entry of `asked` is a whole key or a group. The colon keeps "GPS" from matching a
        // longer group name that begins the same.
        const auto isAsked = [&](const QString &key) {
            return std::any_of(asked.begin(), asked.end(),
                               [&](const QString &a) { return key == a || key.startsWith(a + ":"); });
        };
        // The callers ask for more than 0, which catches both the -1 of a difference and a
        // comparison that had nothing to compare.
        int compared = 0;
        for (auto it = before.begin(); it != before.end(); ++it) {
            if (isFileLevel(it.key()) || isAsked(it.key()))
                continue;
            // A tag lost in the write has an undefined value in `after`, so it differs here too.
            if (after.value(it.key()) != it.value()) {
                qWarning() << it.key() << it.value() << "became" << after.value(it.key());
                return -1;
            }
            ++compared;
        }
        for (auto it = after.begin(); it != after.end(); ++it) {
            if (!isFileLevel(it.key()) && !isAsked(it.key()) && !before.contains(it.key())) {
                qWarning() << "new tag" << it.key() << it.value();
                return -1;
            }
        }
        return compared;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void cleanupTestCase()
    {
        qInfo("Compared %d files after date and place writes, %d tags in all", comparedFiles,
              comparedTags);
    }

    // Rows differ in header, byte order and base of offsets, the things a writer that moves the
    // note has to respect. The last column is the group under which exiftool must show the note;
    // it can carry another make's name, as in the fourth row.
    void writesKeepMakerNotes_data()
    {
        QTest::addColumn<QString>("make");
        QTest::addColumn<QString>("model");
        QTest::addColumn<MakerNote>("note");
        QTest::addColumn<QString>("makerGroup");

        QTest::newRow("Canon") << "Canon" << "Canon EOS-1D Mark III"
            << MakerNote{{}, false, Base::Tiff, 0,
                         {{0x0007, 2, 24, text("Firmware 1.1.1", 24)},
                          {0x0009, 2, 32, text("Tester", 32)},
                          {0x0010, 4, 1, be32(0x80000169)}}}
            << "Canon";
        // The header holds a TIFF header of its own at byte 10, whose last four bytes say 8: 10 +
        // 8 = 18 is where the directory starts, right after the header.
        QTest::newRow("Nikon") << "NIKON CORPORATION" << "NIKON D5000"
            << MakerNote{QByteArray("Nikon\0\x02\x10\0\0MM\0*\0\0\0\x08", 18), false,
                         Base::InnerTiff, 10,
                         {{0x0001, 7, 4, "0210"},
                          {0x0004, 2, 8, text("FINE", 8)},
                          {0x0005, 2, 13, text("AUTO", 13)}}}
            << "Nikon";
        QTest::newRow("Olympus") << "OLYMPUS OPTICAL CO.,LTD" << "E-1"
            << MakerNote{QByteArray("OLYMP\0\x01\0", 8), false, Base::Tiff, 0,
                         {{0x0200, 4, 3, be32(0) + be32(1) + be32(0)},
                          {0x0201, 3, 1, be16(2)},
                          {0x0209, 7, 32, text("OLYMPUS DIGITAL CAMERA", 32)}}}
            << "Olympus";
        QTest::newRow("Epson") << "SEIKO EPSON CORP." << "PhotoPC 3000Z"
            << MakerNote{QByteArray("EPSON\0\x01\0", 8), true, Base::Tiff, 0,
                         {{0x0200, 4, 3, be32(0) + be32(1) + be32(0)},
                          {0x0209, 7, 32, text("EPSON DIGITAL CAMERA", 32)}}}
            << "Olympus";
        QTest::newRow("Sanyo") << "SANYO Electric Co.,Ltd." << "SR6"
            << MakerNote{QByteArray("SANYO\0\x01\0", 8), false, Base::Tiff, 0,
                         {{0x0200, 4, 3, be32(0) + be32(1) + be32(0)},
                          {0x0204, 5, 1, be32(3) + be32(2)},
                          {0x0f00, 7, 20, QByteArray(20, '\x5A')}}}
            << "Sanyo";
        QTest::newRow("Minolta") << "Minolta Co., Ltd." << "DiMAGE 7"
            << MakerNote{{}, false, Base::Tiff, 0,
                         {{0x0000, 7, 4, "MLT0"},
                          {0x0040, 4, 1, be32(123456)},
                          {0x0f00, 7, 24, QByteArray(24, '\x11')}}}
            << "Minolta";
        // The header ends with 12 in little-endian order, the directory's place and the header's
        // own length. Offsets stay right wherever the note is put: "NORMAL " is at 12 + 2 + 36 + 4
        // = 54 from its start.
        QTest::newRow("FUJIFILM, little-endian, own offsets") << "FUJIFILM" << "FinePix S2Pro"
            << MakerNote{QByteArray("FUJIFILM\x0c\0\0\0", 12), true, Base::MakerNote, 0,
                         {{0x0000, 7, 4, "0130"},
                          {0x1000, 2, 8, text("NORMAL ", 8)},
                          {0x1001, 3, 1, be16(3)}}}
            << "FujiFilm";
        QTest::newRow("Panasonic") << "Panasonic" << "DMC-FZ5"
            << MakerNote{QByteArray("Panasonic\0\0\0", 12), false, Base::Tiff, 0,
                         {{0x0001, 3, 1, be16(2)},
                          {0x0002, 7, 4, QByteArray("\0\x01\0\0", 4)},
                          {0x0025, 7, 16, text("XYZ0123456", 16)}}}
            << "Panasonic";
        QTest::newRow("Sony") << "SONY" << "DSLR-A100"
            << MakerNote{QByteArray("SONY DSC \0\0\0", 12), false, Base::Tiff, 0,
                         {{0x0102, 4, 1, be32(2)},
                          {0xb020, 2, 9, text("Standard", 9)}}}
            << "Sony";
        QTest::newRow("FLIR") << "FLIR Systems AB" << "E40"
            << MakerNote{{}, false, Base::Tiff, 0,
                         {{0x0001, 5, 1, be32(31015) + be32(100)},
                          {0x0002, 5, 1, be32(29015) + be32(100)}}}
            << "FLIR";
    }

    void writesKeepMakerNotes()
    {
        QFETCH(QString, make);
        QFETCH(QString, model);
        QFETCH(MakerNote, note);
        QFETCH(QString, makerGroup);
        // The part of the row's name before the first comma names the files; a name without a
        // comma is taken whole.
        const QString name = QString::fromLatin1(QTest::currentDataTag()).section(',', 0, 0);
        const QString original = makePhoto(name, make, model, note);
        QVERIFY(!original.isEmpty());
        const QJsonObject before = allTags(original);
        // The note must be one exiftool reads as that make's, without complaint.
        QVERIFY2(!ExifTestFiles::tagsInGroup(before, makerGroup).isEmpty(), qPrintable(name));
        QVERIFY2(!before.contains("ExifTool:Warning"),
                 qPrintable(before.value("ExifTool:Warning").toString()));
        const QStringList validBefore = validationWarnings(original);

        const QString dated = m_dir.filePath(name + "-dated.jpg");
        const QString placed = m_dir.filePath(name + "-placed.jpg");
        QVERIFY(QFile::copy(original, dated) && QFile::copy(original, placed));
        const ExifWriteResult date =
            ExifService::writeDatesNow(ownStep, dated, QDateTime(QDate(2019, 7, 4), QTime(14, 0)));
        QVERIFY2(date.success(), qPrintable(date.error()));
        const ExifWriteResult place =
            ExifService::writeGpsLocationNow(ownStep, placed, GpsLocation(48.8584, 2.2945, 35));
        QVERIFY2(place.success(), qPrintable(place.error()));

        // A date write may change or add these. The photo starts without the offset tags, so they
        // would otherwise count as new.
        const QStringList dates{"IFD0:ModifyDate", "ExifIFD:DateTimeOriginal",
                                "ExifIFD:CreateDate", "ExifIFD:OffsetTime",
                                "ExifIFD:OffsetTimeOriginal", "ExifIFD:OffsetTimeDigitized"};
        const QJsonObject afterDate = allTags(dated);
        QCOMPARE(afterDate["ExifIFD:DateTimeOriginal"].toString(), "2019:07:04 14:00:00");
        const int datedTags = compareTags(before, afterDate, dates);
        QVERIFY(datedTags > 0);
        const QJsonObject afterPlace = allTags(placed);
        QCOMPARE(afterPlace["GPS:GPSLatitudeRef"].toString(), "N");
        const int placedTags = compareTags(before, afterPlace, dates + QStringList{"GPS"});
        QVERIFY(placedTags > 0);
        // The JSON shows a thumbnail as no more than its size, so its bytes are compared on their
        // own.
        QCOMPARE(FixtureFiles::exiftoolOutput({"-b", "-ThumbnailImage", placed}),
                 FixtureFiles::exiftoolOutput({"-b", "-ThumbnailImage", original}));

        // exiftool's own check finds nothing new, and nothing about GPS.
        QCOMPARE(validationWarnings(placed), validBefore);
        comparedFiles += 2;
        comparedTags += datedTags + placedTags;
    }
};

} // namespace tarvik_tests::exif_maker_notes_test

TARVIK_TEST_GUILESS_MAIN(tarvik_tests::exif_maker_notes_test::ExifMakerNotesTest)
#include "exif_maker_notes_test.moc"
