#include "services/metadata/tiff_block_patcher.h"

#include <QtEndian>

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <array>

namespace tarvik {

namespace {

enum Dir { Ifd0, ExifDir, GpsDir, Ifd1, DirCount };

constexpr quint16 exifPointer = 0x8769;
constexpr quint16 gpsPointer = 0x8825;
constexpr quint16 thumbnailOffset = 0x0201;
constexpr quint16 thumbnailLength = 0x0202;
constexpr quint16 longType = 4;
constexpr quint16 ifdType = 13;
// More than any real directory holds; a count beyond it is damage.
constexpr quint32 maxEntries = 1000;

struct Entry
{
    quint16 tag = 0;
    quint16 type = 0;
    quint32 count = 0;
    std::array<char, 4> field {}; // as stored, in the block's order
};

struct Directory
{
    bool exists = false;
    quint32 offset = 0;
    int oldCount = 0;
    QList<Entry> entries;
    quint32 next = 0;
    bool changed = false;
};

// Bytes per component of each TIFF type; 0 for types the standard does not know.
quint32 typeSize(quint16 type)
{
    static constexpr std::array<quint32, 14> sizes = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
    return type < sizes.size() ? sizes[type] : 0;
}

class Block
{
public:
    Block(const QByteArray &tiff) : m_bytes(tiff), m_little(tiff.startsWith("II")) {}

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
    void put16(char *p, quint16 v) const
    {
        m_little ? qToLittleEndian(v, p) : qToBigEndian(v, p);
    }
    void put32(char *p, quint32 v) const
    {
        m_little ? qToLittleEndian(v, p) : qToBigEndian(v, p);
    }
    quint32 fieldValue(const Entry &entry) const
    {
        const char *p = entry.field.data();
        if (entry.type == 3) // SHORT: the first two bytes of the field
            return m_little ? qFromLittleEndian<quint16>(p) : qFromBigEndian<quint16>(p);
        return m_little ? qFromLittleEndian<quint32>(p) : qFromBigEndian<quint32>(p);
    }

    std::optional<Directory> read(quint32 offset) const
    {
        if (offset < 8 || quint64(offset) + 2 > size())
            return std::nullopt;
        const quint32 count = u16(offset);
        if (count > maxEntries || quint64(offset) + 2 + 12 * quint64(count) + 4 > size())
            return std::nullopt;
        Directory dir;
        dir.exists = true;
        dir.offset = offset;
        dir.oldCount = int(count);
        for (quint32 i = 0; i < count; ++i) {
            const quint32 at = offset + 2 + 12 * i;
            Entry entry;
            entry.tag = u16(at);
            entry.type = u16(at + 2);
            entry.count = u32(at + 4);
            std::copy_n(m_bytes.constData() + at + 8, 4, entry.field.begin());
            dir.entries.append(entry);
        }
        dir.next = u32(offset + 2 + 12 * count);
        return dir;
    }

    // Adds `data` after everything else, on a word boundary; its offset.
    quint32 append(const QByteArray &data)
    {
        if (m_bytes.size() % 2)
            m_bytes.append('\0');
        const auto at = quint32(m_bytes.size());
        m_bytes.append(data);
        return at;
    }

    QByteArray table(const Directory &dir) const
    {
        QByteArray out(2 + 12 * dir.entries.size() + 4, '\0');
        char *p = out.data();
        put16(p, quint16(dir.entries.size()));
        p += 2;
        for (const Entry &entry : dir.entries) {
            put16(p, entry.tag);
            put16(p + 2, entry.type);
            put32(p + 4, entry.count);
            std::copy(entry.field.begin(), entry.field.end(), p + 8);
            p += 12;
        }
        put32(p, dir.next);
        return out;
    }

    // The big-endian values of an edit in this block's order.
    QByteArray ordered(const ExifTagEdits::Edit &edit) const
    {
        QByteArray data = edit.data;
        const int unit = ExifTagEdits::unitSize(edit.type);
        if (m_little && unit > 1) {
            for (qsizetype i = 0; i + unit <= data.size(); i += unit)
                std::reverse(data.begin() + i, data.begin() + i + unit);
        }
        return data;
    }

private:
    QByteArray m_bytes;
    bool m_little;
};

std::optional<Dir> dirOfGroup(const std::string &group)
{
    if (group == "Image")
        return Ifd0;
    if (group == "Photo")
        return ExifDir;
    if (group == "GPSInfo")
        return GpsDir;
    if (group == "Thumbnail")
        return Ifd1;
    return std::nullopt;
}

Entry *findEntry(Directory &dir, quint16 tag)
{
    for (Entry &entry : dir.entries) {
        if (entry.tag == tag)
            return &entry;
    }
    return nullptr;
}

// Places a new entry before the first one with a higher number, leaving the
// order of the others as it was.
Entry &insertEntry(Directory &dir, quint16 tag)
{
    const auto at = std::find_if(dir.entries.begin(), dir.entries.end(),
                                 [tag](const Entry &e) { return e.tag > tag; });
    Entry entry;
    entry.tag = tag;
    return *dir.entries.insert(at, entry);
}

class Patcher
{
public:
    explicit Patcher(const QByteArray &tiff) : m_block(tiff), m_originalSize(quint32(tiff.size())) {}

    std::optional<QByteArray> run(const ExifTagEdits &edits)
    {
        if (!readStructure(needsIfd1(edits)))
            return std::nullopt;
        for (const std::string &group : edits.removedGroups()) {
            const std::optional<Dir> dir = dirOfGroup(group);
            if (!dir)
                return std::nullopt;
            dropUnlisted(*dir, edits);
        }
        // First, so that a thumbnail at the block's end can grow there.
        if (edits.thumbnail() && !replaceThumbnail(*edits.thumbnail()))
            return std::nullopt;
        for (const ExifTagEdits::Edit &edit : edits.edits()) {
            if (!apply(edit))
                return std::nullopt;
        }
        for (const Dir dir : {ExifDir, GpsDir, Ifd1, Ifd0})
            writeDirectory(dir);
        return m_block.bytes();
    }

private:
    static bool needsIfd1(const ExifTagEdits &edits)
    {
        if (edits.thumbnail() || edits.removedGroups().contains("Thumbnail"))
            return true;
        return std::any_of(edits.edits().begin(), edits.edits().end(),
                           [](const auto &e) { return e.key.rfind("Exif.Thumbnail.", 0) == 0; });
    }

    bool readStructure(bool withIfd1)
    {
        const QByteArray &b = m_block.bytes();
        if (b.size() < 8
            || !(b.startsWith(QByteArrayView("II*\0", 4)) || b.startsWith(QByteArrayView("MM\0*", 4))))
            return false;
        std::optional<Directory> ifd0 = m_block.read(m_block.u32(4));
        if (!ifd0)
            return false;
        m_dirs[Ifd0] = *ifd0;
        for (const auto &[dir, pointer] : {std::pair{ExifDir, exifPointer}, {GpsDir, gpsPointer}}) {
            const Entry *entry = findEntry(m_dirs[Ifd0], pointer);
            if (!entry)
                continue;
            if ((entry->type != longType && entry->type != ifdType) || entry->count != 1)
                return false;
            std::optional<Directory> sub = m_block.read(m_block.fieldValue(*entry));
            if (!sub)
                return false;
            m_dirs[dir] = *sub;
        }
        if (withIfd1 && m_dirs[Ifd0].next != 0) {
            std::optional<Directory> ifd1 = m_block.read(m_dirs[Ifd0].next);
            if (!ifd1)
                return false;
            m_dirs[Ifd1] = *ifd1;
        }
        // Directories that share bytes cannot be changed one at a time.
        for (int i = 0; i < DirCount; ++i) {
            for (int j = i + 1; j < DirCount; ++j) {
                const Directory &a = m_dirs[i];
                const Directory &c = m_dirs[j];
                if (a.exists && c.exists && a.offset < end(c) && c.offset < end(a))
                    return false;
            }
        }
        return true;
    }

    static quint32 end(const Directory &dir) { return dir.offset + 2 + 12 * dir.oldCount + 4; }

    void dropUnlisted(Dir dir, const ExifTagEdits &edits)
    {
        Directory &d = m_dirs[dir];
        const auto before = d.entries.size();
        d.entries.removeIf([&](const Entry &entry) {
            if (dir == Ifd0 && (entry.tag == exifPointer || entry.tag == gpsPointer))
                return false;
            return std::none_of(edits.edits().begin(), edits.edits().end(), [&](const auto &e) {
                return !e.remove && keyDir(e.key) == std::optional(std::pair(dir, entry.tag));
            });
        });
        d.changed = d.changed || d.entries.size() != before;
    }

    static std::optional<std::pair<Dir, quint16>> keyDir(const std::string &key)
    {
        try {
            const Exiv2::ExifKey exifKey(key);
            const std::optional<Dir> dir = dirOfGroup(exifKey.groupName());
            if (!dir)
                return std::nullopt;
            return std::pair(*dir, exifKey.tag());
        } catch (...) {
            return std::nullopt;
        }
    }

    bool apply(const ExifTagEdits::Edit &edit)
    {
        const auto where = keyDir(edit.key);
        if (!where)
            return false;
        const auto [dir, tag] = *where;
        // The pointers are the patcher's own business.
        if (dir == Ifd0 && (tag == exifPointer || tag == gpsPointer))
            return false;
        Directory &d = m_dirs[dir];
        if (edit.remove) {
            const auto before = d.entries.size();
            d.entries.removeIf([tag](const Entry &e) { return e.tag == tag; });
            d.changed = d.changed || d.entries.size() != before;
            return true;
        }
        setEntry(d, tag, quint16(edit.type), edit.count, m_block.ordered(edit));
        return true;
    }

    void setEntry(Directory &d, quint16 tag, quint16 type, quint32 count, const QByteArray &data)
    {
        Entry *entry = findEntry(d, tag);
        std::optional<quint32> oldPlace;
        quint64 oldSize = 0;
        if (entry) {
            oldSize = quint64(typeSize(entry->type)) * entry->count;
            if (oldSize > 4)
                oldPlace = m_block.fieldValue(*entry);
        } else {
            entry = &insertEntry(d, tag);
        }
        entry->type = type;
        entry->count = count;
        entry->field.fill('\0');
        if (data.size() <= 4) {
            std::copy(data.begin(), data.end(), entry->field.begin());
        } else {
            quint32 at;
            // Where the old value was, when the new one fits there and that
            // place lies within the block as it came.
            if (oldPlace && quint64(data.size()) <= oldSize
                && quint64(*oldPlace) + oldSize <= m_originalSize && *oldPlace >= 8) {
                at = *oldPlace;
                std::copy(data.begin(), data.end(), m_block.bytes().begin() + at);
            } else {
                at = m_block.append(data);
            }
            m_block.put32(entry->field.data(), at);
        }
        d.changed = true;
    }

    bool replaceThumbnail(const QByteArray &jpeg)
    {
        Directory &d = m_dirs[Ifd1];
        if (!d.exists)
            return false;
        const Entry *offsetEntry = findEntry(d, thumbnailOffset);
        const Entry *lengthEntry = findEntry(d, thumbnailLength);
        if (!offsetEntry || !lengthEntry || offsetEntry->count != 1 || lengthEntry->count != 1)
            return false;
        const quint32 oldOffset = m_block.fieldValue(*offsetEntry);
        const quint32 oldLength = m_block.fieldValue(*lengthEntry);
        // A thumbnail that ends the block (a writer may pad it to a word) is
        // replaced where it starts, whatever its new size, so that turning a
        // photo again and again does not pile up old ones.
        const quint64 thumbnailEnd = quint64(oldOffset) + oldLength;
        const bool endsBlock = oldOffset >= 8 && thumbnailEnd <= m_originalSize
            && m_originalSize - thumbnailEnd < 4 && !overlapsDirectory(oldOffset);
        quint32 at;
        if (endsBlock) {
            m_block.bytes().truncate(oldOffset);
            m_originalSize = oldOffset;
            at = m_block.append(jpeg);
        } else if (quint64(jpeg.size()) <= oldLength && oldOffset >= 8
                   && thumbnailEnd <= m_originalSize) {
            at = oldOffset;
            auto place = m_block.bytes().begin() + at;
            std::fill_n(std::copy(jpeg.begin(), jpeg.end(), place), oldLength - jpeg.size(), '\0');
        } else {
            at = m_block.append(jpeg);
        }
        QByteArray value(4, '\0');
        m_block.put32(value.data(), at);
        setEntry(d, thumbnailOffset, longType, 1, value);
        m_block.put32(value.data(), quint32(jpeg.size()));
        setEntry(d, thumbnailLength, longType, 1, value);
        return true;
    }

    bool overlapsDirectory(quint32 from) const
    {
        return std::any_of(m_dirs.begin(), m_dirs.end(),
                           [from](const Directory &d) { return d.exists && end(d) > from; });
    }

    // A directory that kept its size or shrank is written where it is; a grown
    // or new one goes to the end, and whatever leads to it is re-pointed.
    void writeDirectory(Dir dir)
    {
        Directory &d = m_dirs[dir];
        if (!d.changed)
            return;
        if (!d.exists && d.entries.isEmpty())
            return;
        const QByteArray table = m_block.table(d);
        if (d.exists && d.entries.size() <= d.oldCount) {
            std::copy(table.begin(), table.end(), m_block.bytes().begin() + d.offset);
            return;
        }
        const quint32 at = m_block.append(table);
        Directory &ifd0 = m_dirs[Ifd0];
        QByteArray pointer(4, '\0');
        m_block.put32(pointer.data(), at);
        switch (dir) {
        case Ifd0: m_block.put32(m_block.bytes().data() + 4, at); break;
        case Ifd1: ifd0.next = at; ifd0.changed = true; break;
        case ExifDir: setEntry(ifd0, exifPointer, longType, 1, pointer); break;
        case GpsDir: setEntry(ifd0, gpsPointer, longType, 1, pointer); break;
        case DirCount: break;
        }
    }

    Block m_block;
    quint32 m_originalSize;
    std::array<Directory, DirCount> m_dirs;
};

} // namespace

std::optional<QByteArray> TiffBlockPatcher::patch(const QByteArray &tiff, const ExifTagEdits &edits)
{
    return Patcher(tiff).run(edits);
}

QByteArray TiffBlockPatcher::emptyBlock()
{
    return QByteArray("MM\0*\0\0\0\x08\0\0\0\0\0\0", 14);
}

} // namespace tarvik
