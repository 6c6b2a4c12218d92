/*
 * Applies tag edits to a working copy of a TIFF block and returns its bytes, or nothing as soon as
 * one step refuses. Patcher::run() first reads the directories into m_dirs; removals, the
 * thumbnail and the edits then change those entry lists and put long values into the block. The
 * directory tables are written back last. The caller's bytes stay as they were, whatever the
 * outcome.
 */
#include "services/metadata/tiff_block_patcher.h"

#include "services/metadata/tiff_block.h"

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <array>

namespace tarvik {

namespace {

// Indexes into m_dirs; DirCount is the number of slots, not a directory.
enum Dir { Ifd0, ExifDir, GpsDir, Ifd1, DirCount };

// IFD0 entries with these tags hold the offsets of the EXIF and GPS directories.
constexpr quint16 exifPointer = 0x8769;
constexpr quint16 gpsPointer = 0x8825;
// IFD1 entries with these tags hold the thumbnail's offset and its length in bytes.
constexpr quint16 thumbnailOffset = 0x0201;
constexpr quint16 thumbnailLength = 0x0202;
constexpr quint16 longType = 4;
constexpr quint16 ifdType = 13;
// Maps exiv2's group names to the directories handled here. For a group to remove or an edit's
// key, a name outside these four makes the whole patch refuse.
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

// With duplicate tags the first entry is taken. The pointer holds only until the entry list is
// next changed.
TiffEntry *findEntry(TiffDirectory &dir, quint16 tag)
{
    for (TiffEntry &entry : dir.entries) {
        if (entry.tag == tag)
            return &entry;
    }
    return nullptr;
}

// Places a new entry before the first one with a higher number, leaving the
// order of the others as it was.
TiffEntry &insertEntry(TiffDirectory &dir, quint16 tag)
{
    const auto at = std::find_if(dir.entries.begin(), dir.entries.end(),
                                 [tag](const TiffEntry &e) { return e.tag > tag; });
    // The number of entries may now exceed oldCount, which is what makes writeDirectory() move the
    // table.
    TiffEntry entry;
    entry.tag = tag;
    return *dir.entries.insert(at, entry);
}

// The state of one run: the working copy, the limit of its original bytes and the directories as
// they are to be written. The steps of run() build on each other, so an object serves for one run.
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
        // The first three may put a new offset into IFD0's entries or link when they move. Were
        // IFD0 written before them, its table would still hold the old offsets.
        for (const Dir dir : {ExifDir, GpsDir, Ifd1, Ifd0})
            writeDirectory(dir);
        return m_block.bytes();
    }

private:
    // IFD1 is read only when an edit concerns it, so a damaged link to it does not stop a change
    // of, say, the capture date.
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
        // The size test covers the read of the IFD0 offset at byte 4. The marker lengths are given
        // because the markers contain a zero byte.
        if (b.size() < 8
            || !(b.startsWith(QByteArrayView("II*\0", 4)) || b.startsWith(QByteArrayView("MM\0*", 4))))
            return false;
        std::optional<TiffDirectory> ifd0 = m_block.read(m_block.u32(4));
        if (!ifd0)
            return false;
        m_dirs[Ifd0] = *ifd0;
        for (const auto &[dir, pointer] : {std::pair{ExifDir, exifPointer}, {GpsDir, gpsPointer}}) {
            const TiffEntry *entry = findEntry(m_dirs[Ifd0], pointer);
            // Without a pointer the directory stays marked as not existing; a later edit can still
            // fill it, and writeDirectory() then adds the pointer.
            if (!entry)
                continue;
            if ((entry->type != longType && entry->type != ifdType) || entry->count != 1)
                return false;
            std::optional<TiffDirectory> sub = m_block.read(m_block.fieldValue(*entry));
            if (!sub)
                return false;
            m_dirs[dir] = *sub;
        }
        // A link of 0 means there is no IFD1.
        if (withIfd1 && m_dirs[Ifd0].next != 0) {
            std::optional<TiffDirectory> ifd1 = m_block.read(m_dirs[Ifd0].next);
            if (!ifd1)
                return false;
            m_dirs[Ifd1] = *ifd1;
        }
        // Directories that share bytes cannot be changed one at a time.
        for (int i = 0; i < DirCount; ++i) {
            for (int j = i + 1; j < DirCount; ++j) {
                const TiffDirectory &a = m_dirs[i];
                const TiffDirectory &c = m_dirs[j];
                // Ranges are half-open: a directory at 8 with one entry ends at 26, so another may
                // start at 26 but not at 20. Two pointers to the same offset are refused here too.
                if (a.exists && c.exists && a.offset < end(c) && c.offset < end(a))
                    return false;
            }
        }
        return true;
    }

    // Counts with oldCount, because the edits change `entries` while the room the table has in the
    // block stays the same.
    static quint32 end(const TiffDirectory &dir) { return dir.offset + 2 + 12 * dir.oldCount + 4; }

    // Empties a removed group, except for entries that an edit will set. Those stay so that
    // setEntry() can find the old value's place and use it again.
    void dropUnlisted(Dir dir, const ExifTagEdits &edits)
    {
        TiffDirectory &d = m_dirs[dir];
        const auto before = d.entries.size();
        d.entries.removeIf([&](const TiffEntry &entry) {
            // Dropping IFD0's tags must not cut off the EXIF and GPS directories.
            if (dir == Ifd0 && (entry.tag == exifPointer || entry.tag == gpsPointer))
                return false;
            return std::none_of(edits.edits().begin(), edits.edits().end(), [&](const auto &e) {
                return !e.remove && keyDir(e.key) == std::optional(std::pair(dir, entry.tag));
            });
        });
        d.changed = d.changed || d.entries.size() != before;
    }

    // ExifKey throws on a key it cannot parse. That becomes nothing, which apply() refuses and
    // dropUnlisted() takes as no match.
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
        TiffDirectory &d = m_dirs[dir];
        // Removes duplicates of the tag as well. A tag that is not there counts as success and
        // does not mark the directory as changed.
        if (edit.remove) {
            const auto before = d.entries.size();
            d.entries.removeIf([t = tag](const TiffEntry &e) { return e.tag == t; });
            d.changed = d.changed || d.entries.size() != before;
            return true;
        }
        setEntry(d, tag, quint16(edit.type), edit.count, m_block.ordered(edit));
        return true;
    }

    // Sets a tag's value, with `data` already in the block's byte order. Up to 4 bytes lie in the
    // entry's own field; a longer value lies elsewhere in the block and the field holds its
    // offset.
    void setEntry(TiffDirectory &d, quint16 tag, quint16 type, quint32 count, const QByteArray &data)
    {
        TiffEntry *entry = findEntry(d, tag);
        std::optional<quint32> oldPlace;
        quint64 oldSize = 0;
        if (entry) {
            // Taken before type and count are overwritten. Three values of 8 bytes give 24; an
            // unknown type gives 0, so its place is never used again.
            oldSize = quint64(TiffBlock::typeSize(entry->type)) * entry->count;
            if (oldSize > 4)
                oldPlace = m_block.fieldValue(*entry);
        } else {
            entry = &insertEntry(d, tag);
        }
        entry->type = type;
        entry->count = count;
        // A 2-byte value fills the first half of the field and leaves zeros in the rest.
        entry->field.fill('\0');
        if (data.size() <= 4) {
            std::copy(data.begin(), data.end(), entry->field.begin());
        } else {
            quint32 at;
            // Where the old value was, when the new one fits there and that
            // place lies within the block as it came.
            if (oldPlace && quint64(data.size()) <= oldSize
                && quint64(*oldPlace) + oldSize <= m_originalSize && *oldPlace >= 8) {
                // A new value of 12 bytes may take the place of one of 20, while one of 24 would
                // be appended.
                at = *oldPlace;
                std::copy(data.begin(), data.end(), m_block.bytes().begin() + at);
            } else {
                at = m_block.append(data);
            }
            // The entry lives in m_dirs, not in the block's bytes, so the append above does not
            // invalidate it.
            m_block.put32(entry->field.data(), at);
        }
        d.changed = true;
    }

    // Swaps the JPEG and updates both entries that describe it. It needs an IFD1 that has them
    // already and does not create one.
    bool replaceThumbnail(const QByteArray &jpeg)
    {
        TiffDirectory &d = m_dirs[Ifd1];
        if (!d.exists)
            return false;
        const TiffEntry *offsetEntry = findEntry(d, thumbnailOffset);
        const TiffEntry *lengthEntry = findEntry(d, thumbnailLength);
        if (!offsetEntry || !lengthEntry || offsetEntry->count != 1 || lengthEntry->count != 1)
            return false;
        const quint32 oldOffset = m_block.fieldValue(*offsetEntry);
        const quint32 oldLength = m_block.fieldValue(*lengthEntry);
        // A thumbnail that ends the block (a writer may pad it to a word) is
        // replaced where it starts, whatever its new size, so that turning a
        // photo again and again does not pile up old ones.
        const quint64 thumbnailEnd = quint64(oldOffset) + oldLength;
        // In a block of 10,000 bytes, a thumbnail from 7,000 to 9,998 ends the block, with 2 bytes
        // of padding. A directory behind its start rules this out, since the truncation would cut
        // it off.
        const bool endsBlock = oldOffset >= 8 && thumbnailEnd <= m_originalSize
            && m_originalSize - thumbnailEnd < 4 && !overlapsDirectory(oldOffset);
        quint32 at;
        if (endsBlock) {
            m_block.bytes().truncate(oldOffset);
            // The limit moves down with the cut, so that setEntry() does not take bytes of the new
            // thumbnail for an old value's place.
            m_originalSize = oldOffset;
            at = m_block.append(jpeg);
        } else if (quint64(jpeg.size()) <= oldLength && oldOffset >= 8
                   && thumbnailEnd <= m_originalSize) {
            at = oldOffset;
            auto place = m_block.bytes().begin() + at;
            // The rest of the old place is zeroed: 5,000 bytes over 6,000 leave 1,000 zeros.
            std::fill_n(std::copy(jpeg.begin(), jpeg.end(), place), oldLength - jpeg.size(), '\0');
        } else {
            at = m_block.append(jpeg);
        }
        QByteArray value(4, '\0');
        // setEntry() stores its data as given, so the number is put into the block's byte order
        // first.
        m_block.put32(value.data(), at);
        setEntry(d, thumbnailOffset, longType, 1, value);
        m_block.put32(value.data(), quint32(jpeg.size()));
        setEntry(d, thumbnailLength, longType, 1, value);
        return true;
    }

    // True also for a directory that lies wholly behind `from`, not just for one that straddles
    // it.
    bool overlapsDirectory(quint32 from) const
    {
        return std::any_of(m_dirs.begin(), m_dirs.end(),
                           [from](const TiffDirectory &d) { return d.exists && end(d) > from; });
    }

    // A directory that kept its size or shrank is written where it is; a grown
    // or new one goes to the end, and whatever leads to it is re-pointed.
    void writeDirectory(Dir dir)
    {
        TiffDirectory &d = m_dirs[dir];
        if (!d.changed)
            return;
        // A tag set and then removed again can leave a new directory changed but empty; it needs
        // no table.
        if (!d.exists && d.entries.isEmpty())
            return;
        const QByteArray table = m_block.table(d);
        // With 10 entries before and 8 now, the table is 24 bytes shorter and its next link
        // follows the eighth entry.
        if (d.exists && d.entries.size() <= d.oldCount) {
            std::copy(table.begin(), table.end(), m_block.bytes().begin() + d.offset);
            return;
        }
        const quint32 at = m_block.append(table);
        TiffDirectory &ifd0 = m_dirs[Ifd0];
        QByteArray pointer(4, '\0');
        m_block.put32(pointer.data(), at);
        // A new pointer tag makes IFD0 grow as well, so IFD0 may then move to the end itself.
        switch (dir) {
        case Ifd0: m_block.put32(m_block.bytes().data() + 4, at); break;
        case Ifd1: ifd0.next = at; ifd0.changed = true; break;
        case ExifDir: setEntry(ifd0, exifPointer, longType, 1, pointer); break;
        case GpsDir: setEntry(ifd0, gpsPointer, longType, 1, pointer); break;
        case DirCount: break;
        }
    }

    TiffBlock m_block;
    // Bytes below this came with the block, and only they may be overwritten as the place of an
    // old value or thumbnail.
    quint32 m_originalSize;
    std::array<TiffDirectory, DirCount> m_dirs;
};

} // namespace

std::optional<QByteArray> TiffBlockPatcher::patch(const QByteArray &tiff, const ExifTagEdits &edits)
{
    return Patcher(tiff).run(edits);
}

QByteArray TiffBlockPatcher::emptyBlock()
{
    // Eight bytes of header pointing to offset 8, then a count of 0 and a link of 0. The length is
    // given because of the zero bytes. The first tag added makes IFD0 grow, so its table goes to
    // offset 14.
    return QByteArray("MM\0*\0\0\0\x08\0\0\0\0\0\0", 14);
}

} // namespace tarvik
