/*
 * Makes thumbnails of small generated photos and checks both the picture and what is left in the
 * store. Photo, stored entry and embedded thumbnail are given different colours, so one sampled
 * pixel tells which of them was used. The cases share one store root but take a new photo folder
 * each; an entry is named after its photo's URI, so they do not meet. Helpers plant entries, embed
 * thumbnails or damage them before ThumbnailMaker or ThumbnailLoader is asked for a result.
 * Pictures and metadata are made with outside tools such as exiftool and heif-enc.
 */
#include "image_test_files.h"
#include "services/images/heif_decoder.h"
#include "services/images/thumbnail_cache.h"
#include "services/images/thumbnail_loader.h"
#include "services/images/thumbnail_maker.h"
#include "support/fixture_files.h"
#include "support/test_main.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QImageReader>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <unistd.h>

namespace tarvik_tests::thumbnail_cache_test {

using namespace tarvik;

using namespace ImageTestFiles;

namespace {

constexpr int pixels = 56; // the smallest rows: 28 points at twice the pixels

// JPEG shifts colours a little, so a channel may be off by up to 39. The test colours lie much
// further apart: dark cyan is (0, 128, 128), green is (0, 255, 0).
bool near(QColor actual, QColor expected)
{
    return std::abs(actual.red() - expected.red()) < 40
        && std::abs(actual.green() - expected.green()) < 40
        && std::abs(actual.blue() - expected.blue()) < 40;
}

// Takes fractions of the width and height from 0 up to but not including 1; 1.0 would land one
// pixel outside. In a 56-pixel square 0.75 is pixel 42.
QColor at(const QImage &image, double x, double y)
{
    return image.pixelColor(int(image.width() * x), int(image.height() * y));
}

// With a valid corner colour the top-left quarter is painted over, which lets a test see whether
// the picture was turned.
QImage filled(QSize size, QColor colour, QColor corner = QColor())
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    if (corner.isValid()) {
        QPainter painter(&image);
        painter.fillRect(QRect(QPoint(0, 0), size / 2), corner);
    }
    return image;
}

// patchThumbnail() later searches the photo for exactly these bytes, so a caller must keep them
// and not encode the image again.
QByteArray jpegBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

// What a file manager writes: a PNG with the freedesktop keys.
bool writeEntry(const QString &entry, const QImage &image, const QString &uri, qint64 mtime)
{
    // Saving does not create folders, so the entry's folder is made first.
    QDir().mkpath(QFileInfo(entry).path());
    // Works on a copy. Text keys already set on the image are kept, which the wrong-size case
    // relies on.
    QImage keyed = image;
    keyed.setText(QStringLiteral("Thumb::URI"), uri);
    keyed.setText(QStringLiteral("Thumb::MTime"), QString::number(mtime));
    return keyed.save(entry, "PNG");
}

} // namespace

// Slots run in the order they are declared and share one store root, and each data row runs its
// slot once more. A case that needs a store of its own builds it inside its photo folder.
class ThumbnailCacheTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Only the path is set in initTestCase(); the folder itself comes into being with the first
    // entry written under it.
    QString m_root;
    int m_next = 0;

    // A fresh photo folder name for each case, so that no case meets another's entries.
    QString photos()
    {
        // Gives photos0, photos1 and so on, already created.
        const QString dir = m_dir.filePath(QStringLiteral("photos%1").arg(m_next++));
        QDir().mkpath(dir);
        return dir;
    }

    // Root, size folder, then the name derived from the file's URI. The folder may also be a
    // relative path such as the one for failures.
    QString entryOf(const QString &file, const QString &folder = QStringLiteral("normal")) const
    {
        return m_root + QLatin1Char('/') + folder + QLatin1Char('/')
            + ThumbnailCache::entryName(ThumbnailCache::uriOf(file));
    }

    // Whole seconds, the unit in which Thumb::MTime is compared.
    static qint64 mtimeOf(const QString &file)
    {
        return QFileInfo(file).lastModified().toSecsSinceEpoch();
    }

    // A 400 × 300 JPEG, yellow top-left quarter on dark cyan; its thumbnail (when one
    // is embedded) is magenta, so the result tells which was used.
    QString photoWithThumbnail(const QString &dir, const QString &name, const QByteArray &thumb)
    {
        // Returns an empty string if a step fails, so callers check for that before going on.
        const QString file = FixtureFiles::makeJpeg(dir, name, {400, 300});
        const QString thumbFile = file + QStringLiteral(".thumb.jpg");
        // The <= form makes exiftool read the tag's value from a file, so the thumbnail has to be
        // on disk for a moment.
        if (file.isEmpty() || !FixtureFiles::write(thumbFile, thumb)
            || !FixtureFiles::exiftool(file, {QStringLiteral("-ThumbnailImage<=") + thumbFile}))
            return {};
        QFile::remove(thumbFile);
        return file;
    }

    // Changes the thumbnail's bytes where the photo holds them.
    static bool patchThumbnail(const QString &file, const QByteArray &thumb,
                               const std::function<void(QByteArray &)> &change)
    {
        // The patched bytes must keep their length, or the offsets and sizes the photo records for
        // its thumbnail would no longer fit.
        QByteArray bytes = FixtureFiles::read(file);
        const qsizetype at = bytes.indexOf(thumb);
        if (at < 0)
            return false;
        QByteArray patched = thumb;
        change(patched);
        bytes.replace(at, thumb.size(), patched);
        return FixtureFiles::write(file, bytes);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Test mode sends Qt's standard paths to separate folders, away from the user's own.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        m_root = m_dir.filePath(QStringLiteral("cache/thumbnails"));
    }

    void uriIsEscapedAsTheFileManagersEscapeIt()
    {
        // The name is a hash of this text, so one character escaped differently would lead to
        // another entry. The space, semicolon, # and % are escaped and é becomes its two UTF-8
        // bytes, while ~ ( ) & = @ stay as they are.
        QCOMPARE(ThumbnailCache::uriOf(QStringLiteral("/home/ann/a b;c#%é~(1)&=@.jpg")),
                 QStringLiteral("file:///home/ann/a%20b%3Bc%23%25%C3%A9~(1)&=@.jpg"));
        QCOMPARE(ThumbnailCache::entryName(QStringLiteral("file:///home/ann/x.jpg")),
                 QString::fromLatin1(QCryptographicHash::hash("file:///home/ann/x.jpg",
                                                              QCryptographicHash::Md5)
                                         .toHex())
                     + QStringLiteral(".png"));
    }

    // The folder follows the size the row needs; the picture is never enlarged.
    void missStoresAnEntry_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QSize>("stored");
        // 400 × 300 fitted into 128 gives 128 × 96, since 128 * 300 / 400 = 96; fitted into 256 it
        // gives 256 × 192.
        QTest::newRow("smallest rows") << QSize(400, 300) << 56 << "normal" << QSize(128, 96);
        QTest::newRow("scale 3") << QSize(400, 300) << 168 << "large" << QSize(256, 192);
        // In the large folder the picture would be 256 × 192, whose short side falls below the 224
        // the square needs. In x-large it already fits and keeps its size.
        QTest::newRow("scale 4, kept whole") << QSize(400, 300) << 224 << "x-large"
                                             << QSize(400, 300);
        QTest::newRow("small picture") << QSize(100, 80) << 56 << "normal" << QSize(100, 80);
    }

    void missStoresAnEntry()
    {
        QFETCH(QSize, picture);
        // Hides the file-wide constant: here the size comes from the data row.
        QFETCH(int, pixels);
        QFETCH(QString, folder);
        QFETCH(QSize, stored);
        // The space, semicolon and # in the name put the URI's escaping to use in the entry name
        // as well.
        const QString file = FixtureFiles::makeJpeg(photos(), "odd name; #1.jpg", picture);
        const ThumbnailCache cache(m_root);
        const QImage square = ThumbnailMaker::make(file, pixels, cache);
        QCOMPARE(square.size(), QSize(pixels, pixels));
        // This point lies outside the photo's yellow quarter, so it must be dark cyan.
        QVERIFY(near(at(square, 0.75, 0.75), Qt::darkCyan));

        const QString entry = entryOf(file, folder);
        QImageReader reader(entry, "png");
        QImage image;
        QVERIFY2(reader.read(&image), qPrintable(entry));
        QCOMPARE(image.size(), stored);
        QCOMPARE(image.text(QStringLiteral("Thumb::URI")), ThumbnailCache::uriOf(file));
        QCOMPARE(image.text(QStringLiteral("Thumb::MTime")), QString::number(mtimeOf(file)));
        QCOMPARE(image.text(QStringLiteral("Thumb::Size")),
                 QString::number(QFileInfo(file).size()));
        // Mode 0600. Qt reports the owner's rights again as the user's when the current user owns
        // the file, hence both sets of flags.
        QCOMPARE(QFileInfo(entry).permissions(),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
        // Mode 0700. This is the first case to write under the root, so the cache created it;
        // writeEntry() would have made it with default permissions.
        QCOMPARE(QFileInfo(m_root).permissions(),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser
                     | QFile::WriteUser | QFile::ExeUser);
        // exiftool reads the keys as a file manager would.
        const QByteArray uri = FixtureFiles::exiftoolOutput(
            {QStringLiteral("-s3"), QStringLiteral("-ThumbURI"), entry});
        QCOMPARE(QString::fromUtf8(uri.trimmed()), ThumbnailCache::uriOf(file));
        // No temporary file left beside it.
        QCOMPARE(QDir(QFileInfo(entry).path()).entryList(QDir::Files | QDir::Hidden)
                     .filter(ThumbnailCache::entryName(ThumbnailCache::uriOf(file)))
                     .size(),
                 1);
    }

    // A thumbnail the file manager made serves without decoding the photo.
    void storedEntryServes()
    {
        const QString file = FixtureFiles::makeJpeg(photos(), "a.jpg", {400, 300});
        // The photo has no green in it, so a green square can only come from this entry.
        QVERIFY(writeEntry(entryOf(file), filled({128, 96}, Qt::green),
                           ThumbnailCache::uriOf(file), mtimeOf(file)));
        const QImage square = ThumbnailMaker::make(file, pixels, ThumbnailCache(m_root));
        QVERIFY(near(at(square, 0.5, 0.5), Qt::green));
        // Too small for larger rows: the photo is decoded for them into a larger folder.
        const QImage large = ThumbnailMaker::make(file, 168, ThumbnailCache(m_root));
        QVERIFY(near(at(large, 0.75, 0.75), Qt::darkCyan));
        QVERIFY(QFileInfo::exists(entryOf(file, QStringLiteral("large"))));
    }

    void badEntriesAreReplaced_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("older modification time") << "mtime";
        QTest::newRow("another file's URI") << "uri";
        QTest::newRow("truncated") << "truncated";
        QTest::newRow("not a PNG") << "text";
        QTest::newRow("another size of file") << "size";
    }

    void badEntriesAreReplaced()
    {
        QFETCH(QString, damage);
        const QString file = FixtureFiles::makeJpeg(photos(), "b.jpg", {400, 300});
        const QString entry = entryOf(file);
        const QString uri = ThumbnailCache::uriOf(file);
        const QImage green = filled({128, 96}, Qt::green);
        if (damage == QLatin1String("mtime")) {
            QVERIFY(writeEntry(entry, green, uri, mtimeOf(file) - 60));
        } else if (damage == QLatin1String("uri")) {
            // The entry keeps the right file name but names another file inside, as a clash of
            // hashes would.
            QVERIFY(writeEntry(entry, green, uri + QStringLiteral("x"), mtimeOf(file)));
        } else if (damage == QLatin1String("truncated")) {
            // Noise compresses badly, so half of the file really lacks picture data. A single
            // colour would shrink to very few bytes.
            QImage noisy(128, 96, QImage::Format_RGB32);
            for (int y = 0; y < 96; ++y)
                for (int x = 0; x < 128; ++x)
                    noisy.setPixel(x, y, qRgb(0, (x * 37 + y * 91) % 256, 0));
            QVERIFY(writeEntry(entry, noisy, uri, mtimeOf(file)));
            QByteArray bytes = FixtureFiles::read(entry);
            QVERIFY(FixtureFiles::write(entry, bytes.left(bytes.size() / 2)));
        } else if (damage == QLatin1String("text")) {
            QDir().mkpath(QFileInfo(entry).path());
            QVERIFY(FixtureFiles::write(entry, "not a picture"));
        } else {
            // The URI and the modification time are right here; only the recorded file size of 1
            // byte disagrees with the photo.
            QImage keyed = green;
            keyed.setText(QStringLiteral("Thumb::Size"), QStringLiteral("1"));
            QVERIFY(writeEntry(entry, keyed, uri, mtimeOf(file)));
        }
        const QImage square = ThumbnailMaker::make(file, pixels, ThumbnailCache(m_root));
        // Dark cyan needs about 128 of blue. Neither the green entry nor the noisy one has any
        // blue, so this pixel must come from the photo.
        QVERIFY(near(at(square, 0.75, 0.75), Qt::darkCyan));
        // The entry on disk must have been rewritten too, not merely passed over for this one
        // request.
        QImageReader reader(entry, "png");
        QImage replaced;
        QVERIFY(reader.read(&replaced));
        QCOMPARE(replaced.text(QStringLiteral("Thumb::MTime")), QString::number(mtimeOf(file)));
        QVERIFY(near(at(replaced, 0.75, 0.75), Qt::darkCyan));
    }

    void unusableStoreMeansNoStore_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("store under a file") << "file";
        QTest::newRow("read-only store") << "readonly";
        QTest::newRow("photo inside the store") << "inside";
    }

    void unusableStoreMeansNoStore()
    {
        QFETCH(QString, kind);
        const QString dir = photos();
        QString root = dir + QStringLiteral("/thumbs");
        QString file = FixtureFiles::makeJpeg(dir, "c.jpg", {400, 300});
        if (kind == QLatin1String("file")) {
            QVERIFY(FixtureFiles::write(dir + QStringLiteral("/plain"), "x"));
            // The parent of the root is a plain file, so the store's folder cannot be created.
            root = dir + QStringLiteral("/plain/thumbnails");
        } else if (kind == QLatin1String("readonly")) {
            if (::geteuid() == 0)
                QSKIP("the superuser writes into read-only folders");
            QVERIFY(QDir().mkpath(root));
            // Readable but not writable, so the folder can be entered while nothing can be added
            // to it.
            QVERIFY(QFile::setPermissions(root, QFile::ReadOwner | QFile::ExeOwner));
        } else {
            QVERIFY(QDir().mkpath(root + QStringLiteral("/normal")));
            // Replaces the photo made above with one that lies in the store's own folder and has
            // the .png ending of an entry.
            file = FixtureFiles::makeJpeg(root + QStringLiteral("/normal"), "d.png", {400, 300});
        }
        const QImage square = ThumbnailMaker::make(file, pixels, ThumbnailCache(root));
        // The thumbnail must still be made although nothing can be stored.
        QVERIFY(near(at(square, 0.75, 0.75), Qt::darkCyan));
        // A folder that does not exist lists as empty, so the unwritable kinds give 0.
        const QStringList made = QDir(root + QStringLiteral("/normal")).entryList(QDir::Files);
        QCOMPARE(made.size(), kind == QLatin1String("inside") ? 1 : 0); // only the photo
        // Gives the read-only folder its write permission back. For the plain-file kind the root
        // does not exist and the call changes nothing.
        QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void failuresAreRecordedAndHonoured()
    {
        const QString dir = photos();
        const QString broken = makeCorruptJpeg(dir, "broken.jpg");
        const ThumbnailCache cache(m_root);
        QVERIFY(ThumbnailMaker::make(broken, pixels, cache).isNull());
        // entryOf() puts the root in front, so the failure folder is made relative to it first.
        const QString failures = QDir(m_root).relativeFilePath(cache.failureFolder());
        QVERIFY(failures.startsWith(QLatin1String("fail/tarvik-")));
        const QString failure = entryOf(broken, failures);
        // Had no mark been written, the image would be null, its texts empty and the comparisons
        // below would fail.
        const QImage mark(failure);
        QCOMPARE(mark.text(QStringLiteral("Thumb::URI")), ThumbnailCache::uriOf(broken));
        QCOMPARE(mark.text(QStringLiteral("Thumb::MTime")), QString::number(mtimeOf(broken)));

        // A recorded failure that still describes the file spares the decode...
        const QString good = FixtureFiles::makeJpeg(dir, "good.jpg", {400, 300});
        // The photo itself is sound, so the null result below can only come from this planted
        // mark.
        QVERIFY(writeEntry(entryOf(good, failures), filled({1, 1}, Qt::red),
                           ThumbnailCache::uriOf(good), mtimeOf(good)));
        QVERIFY(ThumbnailMaker::make(good, pixels, cache).isNull());
        // ...and one that no longer does is ignored.
        QFile touched(good);
        // Qt sets a file time only on an open file.
        QVERIFY(touched.open(QIODevice::ReadWrite));
        // Two minutes ahead is certain to differ from the recorded time even in whole seconds.
        QVERIFY(touched.setFileTime(QDateTime::currentDateTime().addSecs(120),
                                    QFileDevice::FileModificationTime));
        touched.close();
        QVERIFY(!ThumbnailMaker::make(good, pixels, cache).isNull());
    }

    // A rotation keeps the modification time; the loader is told to forget.
    void forgetDropsTheEntries()
    {
        const QString file = FixtureFiles::makeJpeg(photos(), "turned.jpg", {400, 300});
        const ThumbnailCache cache(m_root);
        // The entry has to exist first, or its absence at the end would prove nothing.
        QVERIFY(!ThumbnailMaker::make(file, pixels, cache).isNull());
        QVERIFY(QFileInfo::exists(entryOf(file)));
        ThumbnailLoader loader(cache);
        // The photo is unchanged, so the entry still matches it; only this call can make it go.
        loader.forget(file);
        QVERIFY(!QFileInfo::exists(entryOf(file)));
    }

    void embeddedThumbnail_data()
    {
        QTest::addColumn<QSize>("thumbSize");
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("used");
        QTest::addColumn<bool>("usedForTheRowAlone"); // 56 pixels, no store
        QTest::newRow("large enough, same proportions") << QSize(160, 120) << "" << true << true;
        // The normal folder wants 128 × 96, which 80 × 60 cannot fill, but its short side of 60
        // still covers a row of 56. The next row's 30 covers neither.
        QTest::newRow("too small for the store") << QSize(80, 60) << "" << false << true;
        QTest::newRow("too small for both") << QSize(40, 30) << "" << false << false;
        // A square thumbnail does not match the photo's 4:3, so it cannot show the same picture.
        QTest::newRow("other proportions") << QSize(160, 160) << "" << false << false;
        QTest::newRow("corrupt") << QSize(160, 120) << "corrupt" << false << false;
        QTest::newRow("cut short") << QSize(160, 120) << "cut" << false << false;
        QTest::newRow("declares twice its size") << QSize(160, 120) << "size" << false << false;
    }

    void embeddedThumbnail()
    {
        QFETCH(QSize, thumbSize);
        QFETCH(QString, damage);
        QFETCH(bool, used);
        QFETCH(bool, usedForTheRowAlone);
        // Noise, so the thumbnail's data is not all alike and damage shows.
        QImage thumbImage(thumbSize, QImage::Format_RGB32);
        // Red and blue stay within 230 to 254 and green within 0 to 19, so every pixel still
        // counts as near magenta. At x = 10, y = 10 the colour is (230, 0, 240).
        for (int y = 0; y < thumbSize.height(); ++y)
            for (int x = 0; x < thumbSize.width(); ++x)
                thumbImage.setPixel(x, y, qRgb(230 + (x * y) % 25, (x + y) % 20, 230 + x % 25));
        const QByteArray thumb = jpegBytes(thumbImage);
        const QString file = photoWithThumbnail(photos(), "camera.jpg", thumb);
        QVERIFY(!file.isEmpty());
        if (damage == QLatin1String("corrupt")) {
            QVERIFY(patchThumbnail(file, thumb, [](QByteArray &bytes) {
                // Leaves the first two bytes, the JPEG start marker, and overwrites the 198 after
                // them, so the data still begins like a JPEG.
                for (qsizetype i = 2; i < 200; ++i)
                    bytes[i] = char(i * 7);
            }));
        } else if (damage == QLatin1String("cut")) {
            QVERIFY(patchThumbnail(file, thumb, [](QByteArray &bytes) {
                for (qsizetype i = bytes.size() / 2; i < bytes.size(); ++i)
                    bytes[i] = '\0'; // keeps its length, loses its end
            }));
        } else if (damage == QLatin1String("size")) {
            QVERIFY(patchThumbnail(file, thumb, [](QByteArray &bytes) {
                // After the two-byte FF C0 marker come a two-byte length and one byte of
                // precision, so the height is at offset 5 and the width at 7, both big-endian.
                const qsizetype sof = bytes.indexOf("\xFF\xC0");
                QVERIFY(sof > 0);
                // 240 and 320 are twice the real 120 and 160, so the proportions still fit the
                // photo and only the size is untrue.
                qToBigEndian<quint16>(240, bytes.data() + sof + 5);
                qToBigEndian<quint16>(320, bytes.data() + sof + 7);
            }));
        }
        const ThumbnailCache cache(m_root);
        const QImage square = ThumbnailMaker::make(file, pixels, cache);
        QVERIFY(!square.isNull());
        // Magenta means the embedded thumbnail was used, dark cyan that the photo itself was
        // decoded.
        QVERIFY2(near(at(square, 0.75, 0.75), used ? QColor(Qt::magenta) : QColor(Qt::darkCyan)),
                 qPrintable(at(square, 0.75, 0.75).name()));
        // And without a store.
        const QImage direct = ThumbnailLoader::decodeThumbnail(file, pixels / 2);
        QVERIFY(near(at(direct, 0.75, 0.75),
                     usedForTheRowAlone ? QColor(Qt::magenta) : QColor(Qt::darkCyan)));
    }

    // The camera stored photo and thumbnail on their side and says so once, for the
    // photo: the thumbnail is turned as the photo is.
    void embeddedThumbnailFollowsTheOrientation()
    {
        // The blue quarter marks the top-left corner, so a turn can be seen.
        const QByteArray thumb = jpegBytes(filled({160, 120}, Qt::magenta, Qt::blue));
        const QString file = photoWithThumbnail(photos(), "side.jpg", thumb);
        // The # makes exiftool take the raw number. Orientation 6 means the picture is shown
        // turned a quarter clockwise.
        QVERIFY(FixtureFiles::exiftool(file, {"-Orientation#=6"}));
        const QImage square = ThumbnailMaker::make(file, pixels, ThumbnailCache(m_root));
        // The blue top-left quarter, turned a quarter clockwise, is top-right.
        QVERIFY(near(at(square, 0.85, 0.1), Qt::blue));
        QVERIFY(near(at(square, 0.15, 0.1), Qt::magenta));
        QImageReader reader(entryOf(file), "png");
        // The 400 × 300 photo is 300 × 400 once turned, and fitted into 128 that is 96 × 128. So
        // the entry is stored upright.
        QCOMPARE(reader.size(), QSize(96, 128));
    }

    void heicGetsARealThumbnail_data()
    {
        QTest::addColumn<QStringList>("options");
        // The options go to heif-enc; -t 200 makes it add a thumbnail of at most 200 pixels.
        QTest::newRow("without its own thumbnail") << QStringList();
        QTest::newRow("with its own thumbnail") << QStringList{QStringLiteral("-t"),
                                                               QStringLiteral("200")};
    }

    void heicGetsARealThumbnail()
    {
        QFETCH(QStringList, options);
        // The encoder is an outside program, so the case is skipped where it is not installed.
        if (!FixtureFiles::haveHeifEnc())
            QSKIP("heif-enc is missing");
        const QString file = photos() + QStringLiteral("/phone.heic");
        QVERIFY(FixtureFiles::writeHeic(file, filled({640, 480}, Qt::darkCyan, Qt::yellow),
                                        options));
        QCOMPARE(HeifDecoder::size(file), QSize(640, 480));
        ThumbnailLoader loader{ThumbnailCache(m_root)};
        // Connected before the first request, so the signal cannot be missed.
        QSignalSpy ready(&loader, &ThumbnailLoader::thumbnailReady);
        const FileItem item = FixtureFiles::itemAt(file);
        // The first call has nothing to give yet and starts the work. Once thumbnailReady has
        // come, the same call returns the picture.
        QVERIFY(loader.thumbnail(item, 28).isNull());
        QTRY_COMPARE_WITH_TIMEOUT(ready.size(), 1, 30000);
        const QImage image = loader.thumbnail(item, 28);
        // 28 points at twice the pixels.
        QCOMPARE(image.size(), QSize(56, 56));
        QVERIFY(near(at(image, 0.75, 0.75), Qt::darkCyan));
        // Dark cyan and yellow in their places show that the whole picture was decoded, not just a
        // plain fill.
        QVERIFY(near(at(image, 0.2, 0.2), Qt::yellow));
        QVERIFY(QFileInfo::exists(entryOf(file)));

        // The detail panel's preview: contained, never enlarged.
        const QImage preview = HeifDecoder::decode(file, {320, 320}, ImageDecoder::Fit::Contain);
        QCOMPARE(preview.size(), QSize(320, 240));
        QCOMPARE(ImageDecoder::decode(file, {2048, 2048}, ImageDecoder::Fit::Contain).size(),
                 QSize(640, 480));
    }
};

} // namespace tarvik_tests::thumbnail_cache_test

// Registers the class under the file's base name, thumbnail_cache_test, which is the name to pass
// on the command line.
TARVIK_TEST_MAIN(tarvik_tests::thumbnail_cache_test::ThumbnailCacheTest)
#include "thumbnail_cache_test.moc"
