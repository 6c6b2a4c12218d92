/*
 * Pulls the TIFF block of the EXIF data out of a HEIF file through the loaded HEIF library.
 * `tiffOf` opens the file, walks its images with the primary one first, and takes the first EXIF
 * item it can read; `tiffOfItem` then cuts off whatever precedes the TIFF header.
 */
#include "services/metadata/heif_exif_block.h"

#include "services/metadata/heif_library.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <memory>
#include <vector>

namespace tarvik {

namespace {

// The library pointer needs no check in these deleters: a context or handle exists only after
// `tiffOf` has found the library.
struct ContextFree
{
    void operator()(heif_context *context) const { HeifLibrary::get()->contextFree(context); }
};
struct HandleRelease
{
    void operator()(const heif_image_handle *handle) const
    {
        HeifLibrary::get()->handleRelease(handle);
    }
};
using Context = std::unique_ptr<heif_context, ContextFree>;
using Handle = std::unique_ptr<const heif_image_handle, HandleRelease>;

bool isTiffHeader(const QByteArray &bytes, qsizetype at)
{
    // A TIFF header is 8 bytes long, so all of it must fit, though only the byte order mark and
    // the magic number are compared.
    if (at < 0 || at + 8 > bytes.size())
        return false;
    const QByteArrayView head(bytes.constData() + at, 4);
    return head == QByteArrayView("II*\0", 4) || head == QByteArrayView("MM\0*", 4);
}

Handle imageHandle(const HeifLibrary &heif, heif_context *context, heif_item_id id)
{
    heif_image_handle *handle = nullptr;
    if (heif.imageHandle(context, id, &handle).code != heif_error_Ok)
        return {};
    return Handle(handle);
}

// The images to look in, the primary one first: the EXIF item of a camera's
// file describes the primary image, but some writers attach it to another.
std::vector<Handle> imagesOf(const HeifLibrary &heif, heif_context *context)
{
    std::vector<Handle> handles;
    heif_item_id primary = 0;
    if (heif.primaryImageId(context, &primary).code == heif_error_Ok) {
        if (Handle handle = imageHandle(heif, context, primary))
            handles.push_back(std::move(handle));
    }
    // The count comes from the file, so it is bounded before it sizes the list; a negative one
    // becomes 0.
    const int count = std::clamp(heif.topLevelImageCount(context), 0, 64);
    std::vector<heif_item_id> ids(size_t(count), 0);
    heif.topLevelImageIds(context, ids.data(), count);
    for (const heif_item_id id : ids) {
        if (id == primary)
            continue;
        if (Handle handle = imageHandle(heif, context, id))
            handles.push_back(std::move(handle));
    }
    return handles;
}

std::optional<QByteArray> exifItemOf(const HeifLibrary &heif, const heif_image_handle *handle)
{
    heif_item_id id = 0;
    if (heif.metadataBlockIds(handle, "Exif", &id, 1) < 1)
        return std::nullopt;
    const size_t size = heif.metadataSize(handle, id);
    // The size is checked before the buffer is allocated, so a file cannot ask for more than the
    // limit.
    if (size == 0 || size > size_t(HeifExifBlock::maxItemSize))
        return std::nullopt;
    QByteArray item(qsizetype(size), '\0');
    if (heif.metadata(handle, id, item.data()).code != heif_error_Ok)
        return std::nullopt;
    return item;
}

} // namespace

std::optional<QByteArray> HeifExifBlock::tiffOf(const QString &path)
{
    const HeifLibrary *heif = HeifLibrary::get();
    if (!heif)
        return std::nullopt;
    const Context context(heif->contextAlloc());
    if (!context)
        return std::nullopt;
    const QByteArray native = QFile::encodeName(path);
    if (heif->readFromFile(context.get(), native.constData(), nullptr).code != heif_error_Ok)
        return std::nullopt;
    for (const Handle &handle : imagesOf(*heif, context.get())) {
        // The first item found decides, even if no TIFF header turns up in it; later images are
        // not tried then.
        if (const std::optional<QByteArray> item = exifItemOf(*heif, handle.get()))
            return tiffOfItem(*item);
    }
    // Empty but present: the file was read and gave no EXIF item. An absent result means the
    // library or the file could not be used.
    return QByteArray();
}

QByteArray HeifExifBlock::tiffOfItem(const QByteArray &item)
{
    if (item.size() < 4)
        return {};
    // The item starts with a 4-byte offset counted from the end of that field: 6 skips "Exif\0\0"
    // and puts the header at byte 10.
    const quint32 offset = qFromBigEndian<quint32>(item.constData());
    if (offset <= quint32(item.size()) && isTiffHeader(item, 4 + qsizetype(offset)))
        return item.mid(4 + qsizetype(offset));
    // Writers that leave the offset at 0 put "Exif\0\0" (or nothing) before the
    // header; the header is never far in.
    constexpr qsizetype searched = 64;
    // With an offset of 0 and "Exif\0\0" in front, byte 4 is an "E", so the check above fails and
    // this search finds the header at byte 10. It tries positions 4 to 67 at most.
    for (qsizetype at = 4; at < std::min(item.size(), 4 + searched); ++at) {
        if (isTiffHeader(item, at))
            return item.mid(at);
    }
    return {};
}

} // namespace tarvik
