/*
 * Turns a set of tag edits into a new EXIF block and puts it into a JPEG. The block is located in
 * the open file, edited in memory by the patcher or else by exiv2, and compared with the old one.
 * It is then spliced into a replacement file, which is read back and compared again before it may
 * take the original's place. The tag helpers only fill an ExifTagEdits and touch no file.
 */
#include "services/metadata/exif_block_editor.h"

#include "services/writes/atomic_file.h"
#include "services/writes/atomic_file_group.h"
#include "services/metadata/exif_block_check.h"
#include "services/metadata/exiv2_runtime.h"
#include "services/metadata/jpeg_exif_splice.h"
#include "services/metadata/tiff_block_patcher.h"

#include <QFile>
#include <QFileInfo>

#include <exiv2/exiv2.hpp>

#include <cmath>
#include <exception>
#include <limits>

namespace tarvik {

namespace {

// The casts drop any sign (-1 would become 4294967295), so the parts must not be negative; the
// hemisphere is stored in the Ref tags instead.
QList<std::pair<quint32, quint32>> dmsRationals(double decimal)
{
    QList<std::pair<quint32, quint32>> values;
    for (const GpsRational &part : GpsLocation::decimalToDmsRationals(decimal))
        values.append({quint32(part.numerator), quint32(part.denominator)});
    return values;
}

// The same edits on exiv2's decoded tags, for blocks the patcher leaves alone.
void applyTo(Exiv2::ExifData &exif, const ExifTagEdits &edits)
{
    // Groups go first, so an edit that sets a tag in a removed group still lands. erase() returns
    // the next element, which is why the loop header has no increment.
    for (const std::string &group : edits.removedGroups()) {
        for (auto it = exif.begin(); it != exif.end();)
            it = it->groupName() == group ? exif.erase(it) : std::next(it);
    }
    for (const ExifTagEdits::Edit &edit : edits.edits()) {
        const auto it = exif.findKey(Exiv2::ExifKey(edit.key));
        if (edit.remove) {
            if (it != exif.end())
                exif.erase(it);
            continue;
        }
        // Edit data is big-endian whatever the block uses: 00 01 is read as a short of 1, and
        // encode() later writes it in the block's order.
        const Exiv2::Value::AutoPtr value = Exiv2::Value::create(Exiv2::TypeId(edit.type));
        value->read(reinterpret_cast<const Exiv2::byte *>(edit.data.constData()),
                    long(edit.data.size()), Exiv2::bigEndian);
        // Indexing adds the tag when it is missing.
        exif[edit.key].setValue(value.get());
    }
    // Comes last, so that no removal or edit above can undo the thumbnail tags set here.
    if (const std::optional<QByteArray> &jpeg = edits.thumbnail()) {
        Exiv2::ExifThumb(exif).setJpegThumbnail(
            reinterpret_cast<const Exiv2::byte *>(jpeg->constData()), long(jpeg->size()));
    }
}

// The fallback of edit(), which must have called Exiv2Runtime::prepare() first.
ExifBlockEditor::Edited byExiv2(const QByteArray &original, const ExifTagEdits &edits)
{
    Exiv2::ExifData exif;
    Exiv2::ByteOrder order = Exiv2::bigEndian; // a new block is big-endian
    if (!original.isEmpty()) {
        Exiv2Runtime::startCounting();
        order = Exiv2::ExifParser::decode(
            exif, reinterpret_cast<const Exiv2::byte *>(original.constData()),
            uint32_t(original.size()));
        // One complaint is enough to refuse: a tag exiv2 could not decode might be missing from
        // the re-encoded block.
        if (Exiv2Runtime::complaints() > 0 || order == Exiv2::invalidByteOrder)
            return {{}, ExifBlockEditor::unreadableBlock};
    }
    applyTo(exif, edits);
    Exiv2::Blob blob;
    QByteArray inPlace = original;
    // encode() may write through the const pointer. Without its own buffer, the copy would share
    // bytes with `original`, and the later comparison would see the edited block on both sides.
    inPlace.detach();
    // Given the old block, exiv2 updates it in place when every new value fits.
    const Exiv2::WriteMethod method = Exiv2::ExifParser::encode(
        blob, reinterpret_cast<const Exiv2::byte *>(inPlace.constData()),
        uint32_t(inPlace.size()), order, exif);
    // In the non-intrusive case the result is in `inPlace`; otherwise, and for a new block, it is
    // in `blob`.
    if (method == Exiv2::wmNonIntrusive && !inPlace.isEmpty())
        return {inPlace, {}};
    return {QByteArray(reinterpret_cast<const char *>(blob.data()), qsizetype(blob.size())), {}};
}

// The replacement as it lies on the disk, read by our reader before it may take
// the original's place; empty when it differs from the original only in the
// edited tags.
QString readBackDifference(QIODevice &out, const QByteArray &originalTiff,
                           const ExifTagEdits &edits)
{
    // A device that is not a file has no descriptor to reopen, so this check is passed over.
    auto *file = qobject_cast<QFileDevice *>(&out);
    if (!file)
        return {};
    // The second open sees only what has left Qt's write buffer.
    if (!file->flush())
        return file->errorString();
    // Through its descriptor: a QSaveFile names the original, not the copy.
    QFile back(QStringLiteral("/proc/self/fd/%1").arg(file->handle()));
    // Without /proc the block spliced in has been checked already in memory.
    if (!back.open(QIODevice::ReadOnly))
        return {};
    const std::optional<JpegExifSplice::Layout> layout = JpegExifSplice::locate(back);
    if (!layout || !layout->hasExif())
        return QStringLiteral("the new file would not read back as a JPEG with EXIF data");
    return ExifBlockCheck::difference(originalTiff, layout->tiff, edits).value_or(QString());
}

} // namespace

const QString ExifBlockEditor::notJpeg = QStringLiteral("not a JPEG image inside");
const QString ExifBlockEditor::unreadableBlock =
    QStringLiteral("its EXIF data could not be read cleanly");

void ExifBlockEditor::writeDateTags(ExifTagEdits &edits, const QString &text,
                                    const QString &offset)
{
    edits.setText("Exif.Image.DateTime", text);
    edits.setText("Exif.Photo.DateTimeOriginal", text);
    edits.setText("Exif.Photo.DateTimeDigitized", text);
    // Without an offset, no edit is made to the offset tags, so existing ones keep their values.
    if (offset.isEmpty())
        return;
    edits.setText("Exif.Photo.OffsetTime", offset);
    edits.setText("Exif.Photo.OffsetTimeOriginal", offset);
    edits.setText("Exif.Photo.OffsetTimeDigitized", offset);
}

void ExifBlockEditor::removeGpsTags(ExifTagEdits &edits)
{
    edits.removeGroup("GPSInfo");
}

void ExifBlockEditor::writeGpsTags(ExifTagEdits &edits, const GpsLocation &location)
{
    edits.setBytes("Exif.GPSInfo.GPSVersionID", {2, 3, 0, 0});
    // Zero counts as north, and below as east.
    edits.setText("Exif.GPSInfo.GPSLatitudeRef",
                  location.latitude() >= 0 ? QStringLiteral("N") : QStringLiteral("S"));
    edits.setRationals("Exif.GPSInfo.GPSLatitude", dmsRationals(location.latitude()));
    edits.setText("Exif.GPSInfo.GPSLongitudeRef",
                  location.longitude() >= 0 ? QStringLiteral("E") : QStringLiteral("W"));
    edits.setRationals("Exif.GPSInfo.GPSLongitude", dmsRationals(location.longitude()));

    // An altitude beyond what an unsigned rational in thousandths can hold is
    // left out rather than written as a wrapped-around number.
    const std::optional<double> altitude = location.altitude();
    // 12.3456 m becomes 12346/1000, and -5.5 m becomes 5500/1000 with reference 1. The largest
    // value that fits is 4294967.295 m; NaN and infinity fail the isfinite() test.
    const double thousandths = altitude ? std::round(std::fabs(*altitude) * 1000.0) : 0.0;
    if (altitude && std::isfinite(thousandths)
        && thousandths <= double(std::numeric_limits<uint32_t>::max())) {
        edits.setBytes("Exif.GPSInfo.GPSAltitudeRef", {quint8(*altitude < 0 ? 1 : 0)});
        edits.setRationals("Exif.GPSInfo.GPSAltitude", {{quint32(thousandths), 1000}});
    }
}

// Tries the patcher first and exiv2 second; both results pass the same size limit and comparison.
// Exceptions become an error text, so callers need only look at `error`.
ExifBlockEditor::Edited ExifBlockEditor::edit(const QByteArray &tiff, const ExifTagEdits &edits)
{
    Exiv2Runtime::prepare();
    try {
        Edited result;
        // The patcher needs a block to work on and gets an empty one when the file has none;
        // byExiv2() takes the missing block as it is.
        if (std::optional<QByteArray> patched =
                TiffBlockPatcher::patch(tiff.isEmpty() ? TiffBlockPatcher::emptyBlock() : tiff,
                                        edits)) {
            result.tiff = *patched;
            result.patched = true;
        } else {
            result = byExiv2(tiff, edits);
            if (!result.error.isEmpty())
                return result;
        }
        if (result.tiff.isEmpty() || result.tiff.size() > JpegExifSplice::maxTiffSize)
            return {{}, QStringLiteral("the new EXIF data would not fit in its JPEG segment")};
        // Compared with `tiff` itself, not with the empty block handed to the patcher.
        if (const std::optional<QString> difference =
                ExifBlockCheck::difference(tiff, result.tiff, edits))
            return {{}, *difference};
        return result;
    } catch (const std::exception &e) {
        return {{}, QString::fromLocal8Bit(e.what())};
    } catch (...) {
        return {{}, unreadableBlock};
    }
}

ExifWriteResult ExifBlockEditor::rewrite(const JournalStepHandle &step, const QString &path,
                                         const ExifTagEdits &edits, AtomicFileGroup *group)
{
    // Capturing by reference is enough, because the function is called before rewrite() returns.
    return rewrite(step, path, [&edits](const QByteArray &) { return edits; }, group);
}

ExifWriteResult ExifBlockEditor::rewrite(const JournalStepHandle &step, const QString &path,
                                         const EditsOf &editsOf, AtomicFileGroup *group)
{
    const QFileInfo info(path);
    // exists() follows links, so a dangling link gets past this test and is refused by the next
    // one.
    if (!info.exists() && !info.isSymLink())
        return ExifWriteResult::failed(QStringLiteral("no such file"));
    // Only regular files: opening a named pipe would wait for a writer forever.
    if (!info.isFile())
        return ExifWriteResult::failed(QStringLiteral("not a regular file"));
    // Stays open to the end: the write below streams the rest of the image from it, and its handle
    // goes along with the replacement.
    QFile original(path);
    if (!original.open(QIODevice::ReadOnly))
        return ExifWriteResult::failed(original.errorString());
    const std::optional<JpegExifSplice::Layout> layout = JpegExifSplice::locate(original);
    if (!layout)
        return ExifWriteResult::failed(notJpeg);
    // Made once, so the edit and the read-back check work from the same set.
    const ExifTagEdits edits = editsOf(layout->tiff);
    // An APP1 "Exif" segment with nothing after its identifier holds no block.
    const Edited edited = edit(layout->tiff, edits);
    if (!edited.error.isEmpty())
        return ExifWriteResult::failed(edited.error);
    // The callback can return only a bool, so the reason for refusing the new file leaves through
    // this variable.
    QString refusal;
    const auto write = [&](QIODevice &out) {
        if (!JpegExifSplice::write(original, *layout, edited.tiff, out))
            return false;
        refusal = readBackDifference(out, layout->tiff, edits);
        return refusal.isEmpty();
    };
    const AtomicFile::Result replaced =
        group ? group->stage(path, write, original.handle())
              : AtomicFile::replace(step, path, write, AtomicFile::Links::FollowNamed,
                                    original.handle());
    // Tested before `replaced`, so that the precise reason wins over the general write failure.
    if (!refusal.isEmpty())
        return ExifWriteResult::failed(refusal);
    if (!replaced.ok)
        return ExifWriteResult::failed(replaced.error);
    return ExifWriteResult::written();
}

} // namespace tarvik
