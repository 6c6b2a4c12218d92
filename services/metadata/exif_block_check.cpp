/*
 * Decodes two EXIF blocks into maps from key to values and reports the first way in which they
 * differ outside the requested edits. Decoding skips edited tags on both sides, so what remains
 * must match exactly.
 */
#include "services/metadata/exif_block_check.h"

#include "services/metadata/exiv2_runtime.h"

#include <exiv2/exiv2.hpp>

#include <map>
#include <vector>

namespace tarvik {

namespace {

struct Decoded
{
    // Every value of each key in the order read (maker notes may repeat a key).
    std::map<std::string, std::vector<std::pair<std::string, QByteArray>>> values;
    // What exiv2 reported between startCounting() and the end of decode().
    int complaints = 0;
    bool ok = true;
};

bool movable(const std::string &key)
{
    return key == "Exif.Image.ExifTag" || key == "Exif.Image.GPSTag";
}

Decoded decode(const QByteArray &tiff, const ExifTagEdits &edits)
{
    Decoded decoded;
    // No block counts as readable with no tags, so each unrequested tag in the new block is then
    // an addition.
    if (tiff.isEmpty())
        return decoded;
    Exiv2::ExifData exif;
    Exiv2Runtime::startCounting();
    try {
        const Exiv2::ByteOrder order = Exiv2::ExifParser::decode(
            exif, reinterpret_cast<const Exiv2::byte *>(tiff.constData()), uint32_t(tiff.size()));
        decoded.ok = order != Exiv2::invalidByteOrder;
        for (const Exiv2::Exifdatum &datum : exif) {
            const std::string key = datum.key();
            if (movable(key) || edits.touches(key, datum.groupName()))
                continue;
            // Bytes are kept in the block's own order: a short of 1 is 01 00 in little-endian but
            // 00 01 in big-endian, so a changed byte order shows up as a difference.
            QByteArray bytes(qsizetype(datum.size()), '\0');
            if (!bytes.isEmpty())
                datum.copy(reinterpret_cast<Exiv2::byte *>(bytes.data()), order);
            decoded.values[key].emplace_back(datum.typeName() ? datum.typeName() : "", bytes);
        }
    } catch (...) {
        decoded.ok = false;
    }
    decoded.complaints = Exiv2Runtime::complaints();
    return decoded;
}

} // namespace

std::optional<QString> ExifBlockCheck::difference(const QByteArray &before,
                                                  const QByteArray &after,
                                                  const ExifTagEdits &edits)
{
    Exiv2Runtime::prepare();
    const Decoded old = decode(before, edits);
    const Decoded now = decode(after, edits);
    // Complaints matter only when the old block had none: 2 before and 5 after pass, 0 before and
    // 1 after do not.
    if (!now.ok || (now.complaints > 0 && old.complaints == 0))
        return QStringLiteral("the new EXIF data would not read back cleanly");
    for (const auto &[key, values] : old.values) {
        const auto it = now.values.find(key);
        if (it == now.values.end())
            return QStringLiteral("the new EXIF data would lose %1").arg(QString::fromStdString(key));
        // Compares type names, bytes, and the number and order of repeated values.
        if (it->second != values)
            return QStringLiteral("the new EXIF data would change %1")
                .arg(QString::fromStdString(key));
    }
    // The loop above visits old keys only and cannot see new ones.
    for (const auto &entry : now.values) {
        if (!old.values.contains(entry.first))
            return QStringLiteral("the new EXIF data would add %1")
                .arg(QString::fromStdString(entry.first));
    }
    return std::nullopt;
}

} // namespace tarvik
