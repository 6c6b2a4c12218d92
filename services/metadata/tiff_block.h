#pragma once

#include "services/metadata/exif_tag_edits.h"

#include <QByteArray>
#include <QList>
#include <QtEndian>

#include <array>
#include <optional>

namespace tarvik {

// One entry of a TIFF directory, its value field kept as stored.
struct TiffEntry
{
    quint16 tag = 0;
    quint16 type = 0;
    quint32 count = 0;
    std::array<char, 4> field {}; // as stored, in the block's order
};

// One IFD as read, and what became of its entries.
struct TiffDirectory
{
    bool exists = false;
    quint32 offset = 0;
    int oldCount = 0;
    QList<TiffEntry> entries;
    quint32 next = 0;
    bool changed = false;
};

// An EXIF block's bytes in their own byte order: reads directories and numbers
// from it and appends to it, so that the patcher never has to think about order.
class TiffBlock
{
public:
    // More than any real directory holds; a count beyond it is damage.
    static constexpr quint32 maxEntries = 1000;

    explicit TiffBlock(const QByteArray &tiff) : m_bytes(tiff), m_little(tiff.startsWith("II")) {}

    // Bytes per component of each TIFF type; 0 for types the standard does not know.
    static quint32 typeSize(quint16 type);

    QByteArray &bytes() { return m_bytes; }
    bool little() const { return m_little; }
    quint32 size() const { return quint32(m_bytes.size()); }

    quint16 u16(quint32 at) const
    {
        const char *p = m_bytes.constData() + at;
        return m_little ? qFromLittleEndian<quint16>(p) : qFromBigEndian<quint16>(p);
    }
    quint32 u32(quint32 at) const
    {
        const char *p = m_bytes.constData() + at;
        return m_little ? qFromLittleEndian<quint32>(p) : qFromBigEndian<quint32>(p);
    }
    void put16(char *p, quint16 v) const { m_little ? qToLittleEndian(v, p) : qToBigEndian(v, p); }
    void put32(char *p, quint32 v) const { m_little ? qToLittleEndian(v, p) : qToBigEndian(v, p); }
    // The number an entry's field holds (a SHORT or a LONG).
    quint32 fieldValue(const TiffEntry &entry) const;

    // The directory at `offset`; nothing when it does not lie within the block.
    std::optional<TiffDirectory> read(quint32 offset) const;
    // Adds `data` after everything else, on a word boundary; its offset.
    quint32 append(const QByteArray &data);
    // A directory's table as it is stored.
    QByteArray table(const TiffDirectory &dir) const;
    // The big-endian values of an edit in this block's order.
    QByteArray ordered(const ExifTagEdits::Edit &edit) const;

private:
    QByteArray m_bytes;
    bool m_little;
};

} // namespace tarvik
