#include "services/metadata/jpeg_rotation.h"

#include "services/metadata/exif_block_editor.h"
#include "services/metadata/exiv2_runtime.h"
#include "services/metadata/jpeg_exif_splice.h"
#include "services/metadata/jpeg_transform.h"
#include "services/metadata/mpf_offsets.h"
#include "services/metadata/tiff_block_patcher.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtEndian>

#include <exiv2/exiv2.hpp>

namespace tarvik {

namespace {

struct TurnSegment
{
    uchar marker = 0;
    qsizetype offset = 0; // of the marker's 0xFF in its file
    QByteArray bytes;     // the whole segment, marker and length included
    bool isExif() const { return marker == 0xE1 && bytes.mid(4, 6) == QByteArray("Exif\0\0", 6); }
    bool isXmp() const { return marker == 0xE1 && bytes.mid(4).startsWith("http://ns.adobe.com/xap/1.0/"); }
    bool isMpf() const { return marker == 0xE2 && bytes.mid(4, 4) == QByteArray("MPF\0", 4); }
    bool isAdobe() const { return marker == 0xEE; }
    // APPn and comments say things about the picture; every other segment
    // before the scan (tables, frame, restart interval) is its coding, which a
    // turn makes anew.
    bool isCarried() const { return (marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE; }
};

// The segments before the first scan, in file order, where that scan starts
// and where the data after the picture begins.
struct Layout
{
    QList<TurnSegment> segments;
    qsizetype scanStart = -1; // the start-of-scan marker
    qsizetype pictureEnd = -1; // just past the end-of-image marker
};

std::optional<Layout> layoutOf(const QByteArray &jpeg, bool wholeFile)
{
    if (!jpeg.startsWith("\xFF\xD8"))
        return std::nullopt;
    Layout layout;
    qsizetype at = 2;
    while (at + 4 <= jpeg.size()) {
        if (uchar(jpeg[at]) != 0xFF)
            return std::nullopt;
        const uchar marker = uchar(jpeg[at + 1]);
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        const qsizetype length = qFromBigEndian<quint16>(jpeg.constData() + at + 2);
        if (length < 2 || at + 2 + length > jpeg.size())
            return std::nullopt;
        if (marker == 0xDA) {
            layout.scanStart = at;
            if (!wholeFile)
                return layout;
            // The first end-of-image marker after a scan ends the picture:
            // inside entropy-coded data every 0xFF is followed by 0 or a restart.
            const qsizetype end = jpeg.indexOf(QByteArrayView("\xFF\xD9", 2), at + 2 + length);
            if (end < 0)
                return std::nullopt;
            layout.pictureEnd = end + 2;
            return layout;
        }
        layout.segments.append({marker, at, jpeg.mid(at, 2 + length)});
        at += 2 + length;
    }
    return std::nullopt;
}

// Which coding segments stand for one another between two encodings.
int codingClass(uchar marker)
{
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xCC)
        return 0xC0; // a frame header
    return marker;
}

// An XMP orientation says the same as the EXIF one, so it follows it; the
// digit keeps its place, so the packet keeps its size.
QByteArray xmpOriented(QByteArray segment, int value)
{
    static const QRegularExpression orientation(
        QStringLiteral(R"((tiff:Orientation\s*=\s*["']|<tiff:Orientation>\s*)[1-8])"));
    const QString text = QString::fromLatin1(segment);
    QRegularExpressionMatchIterator it = orientation.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        segment[match.capturedEnd() - 1] = char('0' + value);
    }
    return segment;
}

ExifTagEdits rotationEdits(const Exiv2::ExifData &exif, JpegTransform::Op op, QString *error)
{
    ExifTagEdits edits;
    if (exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation")) != exif.end())
        edits.setShorts("Exif.Image.Orientation", {1});
    if (JpegTransform::swapsAxes(op)) {
        const auto x = exif.findKey(Exiv2::ExifKey("Exif.Photo.PixelXDimension"));
        const auto y = exif.findKey(Exiv2::ExifKey("Exif.Photo.PixelYDimension"));
        if (x != exif.end() && y != exif.end() && x->count() == 1 && y->count() == 1) {
            const auto set = [&](const char *key, const Exiv2::Exifdatum &from) {
                if (from.typeId() == Exiv2::unsignedShort)
                    edits.setShorts(key, {quint16(from.toLong())});
                else
                    edits.setLongs(key, {quint32(from.toLong())});
            };
            set("Exif.Photo.PixelXDimension", *y);
            set("Exif.Photo.PixelYDimension", *x);
        }
    }
    const Exiv2::ExifThumbC thumb(exif);
    if (std::string(thumb.mimeType()) == "image/jpeg") {
        const Exiv2::DataBuf buffer = thumb.copy();
        const QByteArray old(reinterpret_cast<const char *>(buffer.pData_), qsizetype(buffer.size_));
        if (op != JpegTransform::Op::None && !old.isEmpty()) {
            const JpegTransform::Result turned = JpegTransform::apply(old, op);
            if (!turned.error.isEmpty())
                *error = QStringLiteral("its EXIF thumbnail could not be turned: ") + turned.error;
            else
                edits.setThumbnail(turned.jpeg);
        }
    }
    return edits;
}

} // namespace

JpegTransform::Op JpegRotation::operation(Turn turn)
{
    switch (turn) {
    case Turn::Right: return JpegTransform::Op::Rot90;
    case Turn::Left: return JpegTransform::Op::Rot270;
    case Turn::Half: return JpegTransform::Op::Rot180;
    }
    return JpegTransform::Op::None;
}

JpegRotation::Result JpegRotation::turn(const QByteArray &jpeg, Turn turn)
{
    Result result;
    const std::optional<Layout> layout = layoutOf(jpeg, true);
    if (!layout) {
        result.error = ExifBlockEditor::notJpeg;
        return result;
    }
    Exiv2Runtime::prepare();
    QByteArray tiff;
    Exiv2::ExifData exif;
    for (const TurnSegment &segment : layout->segments) {
        if (segment.isExif()) {
            tiff = segment.bytes.mid(10);
            break;
        }
    }
    int orientation = 1;
    try {
        if (!tiff.isEmpty())
            Exiv2::ExifParser::decode(exif, reinterpret_cast<const Exiv2::byte *>(tiff.constData()),
                                      uint32_t(tiff.size()));
        // An entry whose value lies past the block comes with no value at all.
        const auto it = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
        if (it != exif.end() && it->count() > 0)
            orientation = int(it->toLong());
    } catch (...) {
        result.error = ExifBlockEditor::unreadableBlock;
        return result;
    }
    const JpegTransform::Op op = JpegTransform::then(JpegTransform::fromOrientation(orientation),
                                                     operation(turn));

    const JpegTransform::Result turned = JpegTransform::apply(jpeg.left(layout->pictureEnd), op);
    if (!turned.error.isEmpty()) {
        result.error = turned.error;
        return result;
    }
    QByteArray newExif;
    if (!tiff.isEmpty()) {
        const ExifTagEdits edits = rotationEdits(exif, op, &result.error);
        if (!result.error.isEmpty())
            return result;
        const ExifBlockEditor::Edited edited = ExifBlockEditor::edit(tiff, edits);
        if (!edited.error.isEmpty()) {
            result.error = edited.error;
            return result;
        }
        newExif = JpegExifSplice::segment(edited.tiff);
    }

    const std::optional<Layout> made = layoutOf(turned.jpeg, false);
    if (!made) {
        result.error = QStringLiteral("the turned picture could not be read back");
        return result;
    }
    // The new encoding's own coding segments; a new encoding also brings its own
    // colour transform marker for CMYK pictures, as the original's would describe
    // the old encoding.
    QList<TurnSegment> coding;
    QByteArray adobe;
    for (const TurnSegment &segment : made->segments) {
        if (!segment.isCarried())
            coding.append(segment);
        else if (segment.isAdobe() && !turned.lossless)
            adobe = segment.bytes;
    }

    // The original's segments in their order, each APPn and comment where it was
    // (the EXIF and XMP ones set upright); the new coding segments take the
    // places of the old ones, matched by kind, in the new encoding's order.
    QByteArray out("\xFF\xD8", 2);
    qsizetype mpfBefore = -1, mpfAfter = -1;
    qsizetype next = 0;
    bool exifPlaced = false;
    bool codingStarted = false;
    for (const TurnSegment &segment : layout->segments) {
        if (!segment.isCarried()) {
            if (!codingStarted) {
                out += adobe;
                codingStarted = true;
            }
            const int kind = codingClass(segment.marker);
            for (qsizetype i = next; i < coding.size(); ++i) {
                if (codingClass(coding[i].marker) != kind)
                    continue;
                for (; next <= i; ++next)
                    out += coding[next].bytes;
                break;
            }
            continue;
        }
        if (segment.isMpf()) {
            mpfBefore = segment.offset + 8;
            mpfAfter = out.size() + 8;
        }
        if (segment.isExif() && !exifPlaced && !newExif.isEmpty()) {
            out += newExif;
            exifPlaced = true;
        } else if (segment.isXmp()) {
            out += xmpOriented(segment.bytes, 1);
        } else if (segment.isAdobe() && !turned.lossless) {
            continue;
        } else {
            out += segment.bytes;
        }
    }
    if (!codingStarted)
        out += adobe;
    for (; next < coding.size(); ++next)
        out += coding[next].bytes;
    out += turned.jpeg.mid(made->scanStart);
    const qsizetype pictureEnd = out.size();
    out += jpeg.mid(layout->pictureEnd);
    if (mpfBefore >= 0
        && !MpfOffsets::move(out, mpfBefore, layout->pictureEnd, mpfAfter, pictureEnd)) {
        result.error = QStringLiteral("its multi-picture index could not be updated");
        return result;
    }
    result.jpeg = out;
    result.lossless = turned.lossless;
    return result;
}

namespace {

// The EXIF block of a JPEG laid out by layoutOf, and its orientation (1 when it
// has none); false when the block cannot be read.
bool readOrientation(const Layout &layout, QByteArray &tiff, int &orientation)
{
    tiff.clear();
    orientation = 1;
    for (const TurnSegment &segment : layout.segments) {
        if (segment.isExif()) {
            tiff = segment.bytes.mid(10);
            break;
        }
    }
    if (tiff.isEmpty())
        return true;
    Exiv2Runtime::prepare();
    try {
        Exiv2::ExifData exif;
        Exiv2::ExifParser::decode(exif, reinterpret_cast<const Exiv2::byte *>(tiff.constData()),
                                  uint32_t(tiff.size()));
        if (const auto it = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation")); it != exif.end())
            orientation = int(it->toLong());
    } catch (...) {
        return false;
    }
    if (orientation < 1 || orientation > 8)
        orientation = 1;
    return true;
}

} // namespace

bool JpegRotation::turnsLosslessly(const QByteArray &jpeg, Turn turn)
{
    const std::optional<Layout> layout = layoutOf(jpeg, false);
    QByteArray tiff;
    int orientation = 1;
    if (!layout || !readOrientation(*layout, tiff, orientation))
        return false;
    return JpegTransform::isPerfect(
        jpeg, JpegTransform::then(JpegTransform::fromOrientation(orientation), operation(turn)));
}

JpegRotation::Result JpegRotation::orient(const QByteArray &jpeg, Turn turn)
{
    Result result;
    const std::optional<Layout> layout = layoutOf(jpeg, true);
    QByteArray tiff;
    int orientation = 1;
    if (!layout) {
        result.error = ExifBlockEditor::notJpeg;
        return result;
    }
    if (!readOrientation(*layout, tiff, orientation)) {
        result.error = ExifBlockEditor::unreadableBlock;
        return result;
    }
    const int value = JpegTransform::toOrientation(
        JpegTransform::then(JpegTransform::fromOrientation(orientation), operation(turn)));
    ExifTagEdits edits;
    edits.setShorts("Exif.Image.Orientation", {quint16(value)});
    const ExifBlockEditor::Edited edited =
        ExifBlockEditor::edit(tiff.isEmpty() ? TiffBlockPatcher::emptyBlock() : tiff, edits);
    if (!edited.error.isEmpty()) {
        result.error = edited.error;
        return result;
    }
    const QByteArray exif = JpegExifSplice::segment(edited.tiff);
    QByteArray out("\xFF\xD8", 2);
    // A new block goes where a camera puts it: after a JFIF marker, else first.
    bool placed = false;
    if (tiff.isEmpty()
        && (layout->segments.isEmpty() || layout->segments.front().marker != 0xE0)) {
        out += exif;
        placed = true;
    }
    for (const TurnSegment &segment : layout->segments) {
        if (segment.isExif() && !placed) {
            out += exif;
            placed = true;
        } else if (segment.isXmp()) {
            out += xmpOriented(segment.bytes, value);
        } else {
            out += segment.bytes;
        }
        if (!placed && segment.marker == 0xE0) {
            out += exif;
            placed = true;
        }
    }
    out += jpeg.mid(layout->scanStart);
    result.jpeg = out;
    result.lossless = true;
    return result;
}

JpegRotation::Result JpegRotation::turnFile(const JournalStepHandle &step, const QString &path,
                                            Turn turn, bool tagOnly)
{
    Result result;
    if (!QFileInfo(path).isFile()) {
        result.error = QStringLiteral("not a regular file");
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
    const QByteArray original = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.error = file.errorString();
        return result;
    }
    result = tagOnly ? JpegRotation::orient(original, turn) : JpegRotation::turn(original, turn);
    if (!result.error.isEmpty())
        return result;
    // The file read stays open: the turned picture replaces that very file or none.
    const AtomicFile::Result written = AtomicFile::replace(
        step, path,
        [&](QIODevice &out) { return out.write(result.jpeg) == result.jpeg.size(); },
        AtomicFile::Links::FollowNamed, file.handle());
    if (!written.ok)
        result.error = written.error;
    return result;
}

} // namespace tarvik
