// Tag edits on any EXIF block, through the patcher that edits a block in place.
// The first byte picks the edits, the rest is the block. An accepted patch keeps
// the block's byte order, and when no other tag changed (what every write checks
// after patching) each edited tag reads back in exiv2 with the type, count and
// value asked for (a removed one is gone). A refused patch leaves the block to
// the slower road; the input is never changed.
#include "services/metadata/exif_block_check.h"
#include "services/metadata/exif_block_editor.h"
#include "services/metadata/exiv2_runtime.h"
#include "services/metadata/tiff_block_patcher.h"

#include <exiv2/exiv2.hpp>

#include <cstdint>
#include <cstdlib>

using namespace tarvik;

namespace {

ExifTagEdits editsFor(uint8_t choice, uint8_t detail)
{
    ExifTagEdits edits;
    if (choice & 0x01)
        ExifBlockEditor::writeDateTags(edits, QStringLiteral("2019:07:04 14:00:00"),
                                       (detail & 1) ? QStringLiteral("+02:00") : QString());
    if (choice & 0x02) {
        ExifBlockEditor::removeGpsTags(edits);
        ExifBlockEditor::writeGpsTags(edits, GpsLocation(-33.856806, 151.215306,
                                                         (detail & 2) ? std::optional(12.5)
                                                                      : std::nullopt));
    }
    if (choice & 0x04)
        edits.setShorts("Exif.Image.Orientation", {quint16(1 + detail % 8)});
    if (choice & 0x08) {
        // Any bytes will do: the patcher does not look into the thumbnail.
        QByteArray thumbnail("\xFF\xD8\xFF\xD9", 4);
        thumbnail.insert(2, QByteArray(detail, 'T'));
        edits.setThumbnail(thumbnail);
    }
    if (choice & 0x10)
        edits.remove((detail & 4) ? "Exif.Image.Make" : "Exif.Photo.UserComment");
    if (choice & 0x20)
        edits.setLongs("Exif.Photo.PixelXDimension", {quint32(detail) * 1000});
    if (choice & 0x40)
        edits.setText("Exif.Image.ImageDescription", QString(detail % 40, QLatin1Char('d')));
    if (choice & 0x80)
        edits.setUndefined("Exif.Photo.UserComment", QByteArray(detail % 24, 'u'));
    return edits;
}

void checkReadBack(const QByteArray &patched, const ExifTagEdits &edits)
{
    Exiv2::ExifData exif;
    try {
        Exiv2::ExifParser::decode(exif, reinterpret_cast<const Exiv2::byte *>(patched.constData()),
                                  uint32_t(patched.size()));
    } catch (...) {
        std::abort();
    }
    for (const ExifTagEdits::Edit &edit : edits.edits()) {
        const auto it = exif.findKey(Exiv2::ExifKey(edit.key));
        if (edit.remove) {
            if (it != exif.end())
                std::abort();
            continue;
        }
        if (it == exif.end() || it->typeId() != Exiv2::TypeId(edit.type)
            || it->count() != edit.count)
            std::abort();
        QByteArray value(qsizetype(it->size()), '\0');
        if (!value.isEmpty())
            it->copy(reinterpret_cast<Exiv2::byte *>(value.data()), Exiv2::bigEndian);
        if (value != edit.data)
            std::abort();
    }
    if (const std::optional<QByteArray> &thumbnail = edits.thumbnail()) {
        const Exiv2::DataBuf buffer = Exiv2::ExifThumbC(exif).copy();
        if (QByteArray(reinterpret_cast<const char *>(buffer.pData_), qsizetype(buffer.size_))
            != *thumbnail)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    Exiv2Runtime::prepare();
    const ExifTagEdits edits = editsFor(data[0], data[1]);
    const QByteArray tiff(reinterpret_cast<const char *>(data) + 2, qsizetype(size) - 2);
    const QByteArray copy(tiff.constData(), tiff.size()); // not shared: compared after
    const std::optional<QByteArray> patched = TiffBlockPatcher::patch(tiff, edits);
    if (tiff != copy)
        std::abort();
    if (!patched)
        return 0;
    if (patched->left(4) != tiff.left(4))
        std::abort(); // the byte order and the magic number stay the block's own
    // A block whose directories overlap in ways the patcher does not see can come
    // out with another tag changed; the check that every write makes after the
    // patch refuses it, so the file stays as it was. Such blocks prove nothing more.
    if (ExifBlockCheck::difference(tiff, *patched, edits))
        return 0;
    checkReadBack(*patched, edits);
    return 0;
}
