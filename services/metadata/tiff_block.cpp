/*
 * Does the byte-level work on a TIFF block: turns 12-byte directory entries into structs and back,
 * and adds data at the end. read() checks bounds first because u16() and u32() do not, and the
 * caller of append() has to store the returned offset where readers will look for it.
 */
#include "services/metadata/tiff_block.h"

#include <algorithm>

namespace tarvik {

quint32 TiffBlock::typeSize(quint16 type)
{
    // Indexed by the type number: type 3 takes 2 bytes, type 5 takes 8.
    static constexpr std::array<quint32, 14> sizes = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
    return type < sizes.size() ? sizes[type] : 0;
}

quint32 TiffBlock::fieldValue(const TiffEntry &entry) const
{
    const char *p = entry.field.data();
    if (entry.type == 3) // SHORT: the first two bytes of the field
        return m_little ? qFromLittleEndian<quint16>(p) : qFromBigEndian<quint16>(p);
    return m_little ? qFromLittleEndian<quint32>(p) : qFromBigEndian<quint32>(p);
}

std::optional<TiffDirectory> TiffBlock::read(quint32 offset) const
{
    // An offset below 8 would point into the header. The sums are 64-bit so that an offset near
    // the 32-bit limit cannot wrap around and pass.
    if (offset < 8 || quint64(offset) + 2 > size())
        return std::nullopt;
    const quint32 count = u16(offset);
    // A table is 2 bytes of count, 12 per entry and 4 for the next link: 42 bytes for 3 entries.
    if (count > maxEntries || quint64(offset) + 2 + 12 * quint64(count) + 4 > size())
        return std::nullopt;
    TiffDirectory dir;
    dir.exists = true;
    dir.offset = offset;
    dir.oldCount = int(count);
    for (quint32 i = 0; i < count; ++i) {
        const quint32 at = offset + 2 + 12 * i;
        TiffEntry entry;
        entry.tag = u16(at);
        entry.type = u16(at + 2);
        entry.count = u32(at + 4);
        std::copy_n(m_bytes.constData() + at + 8, 4, entry.field.begin());
        dir.entries.append(entry);
    }
    dir.next = u32(offset + 2 + 12 * count);
    return dir;
}

quint32 TiffBlock::append(const QByteArray &data)
{
    // With 101 bytes present, one zero is added and the data starts at 102.
    if (m_bytes.size() % 2)
        m_bytes.append('\0');
    const auto at = quint32(m_bytes.size());
    m_bytes.append(data);
    return at;
}

QByteArray TiffBlock::table(const TiffDirectory &dir) const
{
    QByteArray out(2 + 12 * dir.entries.size() + 4, '\0');
    char *p = out.data();
    put16(p, quint16(dir.entries.size()));
    p += 2;
    for (const TiffEntry &entry : dir.entries) {
        put16(p, entry.tag);
        put16(p + 2, entry.type);
        put32(p + 4, entry.count);
        std::copy(entry.field.begin(), entry.field.end(), p + 8);
        p += 12;
    }
    put32(p, dir.next);
    return out;
}

QByteArray TiffBlock::ordered(const ExifTagEdits::Edit &edit) const
{
    QByteArray data = edit.data;
    const int unit = ExifTagEdits::unitSize(edit.type);
    // Each unit is reversed on its own: 8 bytes with a unit of 4 become two turned groups that
    // keep their order.
    if (m_little && unit > 1) {
        for (qsizetype i = 0; i + unit <= data.size(); i += unit)
            std::reverse(data.begin() + i, data.begin() + i + unit);
    }
    return data;
}

} // namespace tarvik
