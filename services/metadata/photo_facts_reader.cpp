/*
 * Gathers a photo's facts from a single read of its JPEG head. The head feeds two separate try
 * blocks: the first decodes the TIFF block into `exif` and takes the date, capture time and
 * position from it, the second decodes IPTC and XMP and merges them with the same `exif` into the
 * texts. A throw in one block leaves the other's results standing.
 */
#include "services/metadata/photo_facts_reader.h"

#include "services/metadata/exif_capture_tags.h"
#include "services/metadata/exif_tag_reader.h"
#include "services/metadata/exiv2_runtime.h"
#include "services/metadata/image_metadata_fields.h"
#include "services/metadata/jpeg_exif_splice.h"
#include "services/metadata/jpeg_head.h"

#include <QBuffer>

#include <exiv2/exiv2.hpp>

namespace tarvik {

namespace {

// Keeps an absent or null field apart from an empty one: the first gives nothing, the second an
// empty string.
std::optional<QString> text(const QVariantMap &fields, const QString &key)
{
    const auto it = fields.constFind(key);
    if (it == fields.constEnd() || it->isNull())
        return std::nullopt;
    return it->toString();
}

// The IPTC records among the Photoshop resources, joined and decoded; a broken
// record leaves no IPTC at all, as in exiv2's own JPEG reader.
Exiv2::IptcData decodeIptc(const QByteArray &photoshop)
{
    Exiv2::IptcData iptc;
    if (photoshop.isEmpty())
        return iptc;
    const auto *current = reinterpret_cast<const Exiv2::byte *>(photoshop.constData());
    const Exiv2::byte *const end = current + photoshop.size();
    QByteArray records;
    const Exiv2::byte *record = nullptr;
    uint32_t sizeHeader = 0;
    uint32_t sizeData = 0;
    while (current < end
           && Exiv2::Photoshop::locateIptcIrb(current, long(end - current), &record, &sizeHeader,
                                              &sizeData)
               == 0) {
        const Exiv2::byte *data = record + sizeHeader;
        // The size comes from the file, so it is checked before the append. `data > end` is tested
        // first because a negative difference would turn into a huge uint32_t.
        if (data > end || sizeData > uint32_t(end - data))
            break;
        records.append(reinterpret_cast<const char *>(data), qsizetype(sizeData));
        // Resource data is padded to an even length, so a record of 5 bytes moves `current` on by
        // 6.
        current = data + sizeData + (sizeData & 1);
    }
    if (!records.isEmpty()
        && Exiv2::IptcParser::decode(iptc, reinterpret_cast<const Exiv2::byte *>(
                                               records.constData()),
                                     uint32_t(records.size()))
            != 0)
        iptc.clear();
    return iptc;
}

} // namespace

std::optional<PhotoFacts> PhotoFactsReader::read(const QString &path, bool withTexts)
{
    const std::optional<QByteArray> head = JpegHead::read(path);
    if (!head)
        return std::nullopt;
    Exiv2Runtime::prepare();
    PhotoFacts facts;
    Exiv2::ExifData exif;
    try {
        QBuffer buffer;
        buffer.setData(*head);
        buffer.open(QIODevice::ReadOnly);
        if (const auto layout = JpegExifSplice::locate(buffer)) {
            // A JPEG without a TIFF block leaves `exif` empty, and the readers below then run on
            // empty data.
            if (!layout->tiff.isEmpty())
                Exiv2::ExifParser::decode(
                    exif, reinterpret_cast<const Exiv2::byte *>(layout->tiff.constData()),
                    uint32_t(layout->tiff.size()));
            facts.date = ExifTagReader::captureDate(exif);
            facts.capture = ExifCaptureTags::captureTime(exif);
            facts.gps = ExifTagReader::gpsPosition(exif);
        }
    } catch (...) {
        // The three are dropped together, so a throw while reading the position does not leave a
        // date behind. `exif` keeps what was decoded before the throw, and the texts still read
        // it.
        facts.date.reset();
        facts.capture.reset();
        facts.gps.reset();
    }
    if (!withTexts)
        return facts;
    try {
        const JpegHead::Blocks blocks = JpegHead::blocks(*head);
        const Exiv2::IptcData iptc = decodeIptc(blocks.photoshop);
        Exiv2::XmpData xmp;
        if (!blocks.xmp.isEmpty()
            && Exiv2::XmpParser::decode(xmp, blocks.xmp.toStdString()) != 0)
            xmp.clear();
        const QVariantMap fields = ImageMetadataFields::read(iptc, xmp, exif);
        if (!fields.isEmpty())
            facts.metadata = ImageMetadata{text(fields, QStringLiteral("headline")),
                                           text(fields, QStringLiteral("caption")),
                                           text(fields, QStringLiteral("description"))};
    } catch (...) {
        facts.metadata.reset();
    }
    return facts;
}

} // namespace tarvik
