/*
 * Corrects the multi-picture index in place after the first picture was rebuilt: it follows the
 * header to the directory, finds the entry that lists the pictures and patches that list. The
 * bounds checks come before the first write, so a false result leaves the file unchanged.
 */
#include "services/metadata/mpf_offsets.h"

#include <QtEndian>

namespace tarvik {

bool MpfOffsets::move(QByteArray &file, qsizetype headerBefore, qsizetype endBefore,
                      qsizetype headerAfter, qsizetype endAfter)
{
    const qsizetype base = headerAfter;
    if (base + 8 > file.size())
        return false;
    const bool little = file.mid(base, 2) == "II";
    const auto u16 = [&](qsizetype at) {
        return little ? qFromLittleEndian<quint16>(file.constData() + at)
                      : qFromBigEndian<quint16>(file.constData() + at);
    };
    const auto u32 = [&](qsizetype at) {
        return little ? qFromLittleEndian<quint32>(file.constData() + at)
                      : qFromBigEndian<quint32>(file.constData() + at);
    };
    const auto put32 = [&](qsizetype at, quint32 v) {
        little ? qToLittleEndian(v, file.data() + at) : qToBigEndian(v, file.data() + at);
    };
    const qsizetype ifd = base + u32(base + 4);
    if (ifd + 2 > file.size())
        return false;
    const int count = u16(ifd);
    for (int i = 0; i < count; ++i) {
        const qsizetype entry = ifd + 2 + 12 * i;
        if (entry + 12 > file.size())
            return false;
        if (u16(entry) != 0xB002)
            continue;
        const quint32 size = u32(entry + 4);
        // A value of up to 4 bytes sits in the entry itself; a longer one is found by an offset
        // from the header.
        const qsizetype list = size <= 4 ? entry + 8 : base + u32(entry + 8);
        if (list + size > file.size())
            return false;
        // With the header moved from 100 to 120 and the end from 5000 to 5500, the shift is 5380 -
        // 4900 = 480.
        const qint64 shift = (endAfter - headerAfter) - (endBefore - headerBefore);
        for (quint32 k = 0; k + 16 <= size; k += 16) {
            const qsizetype image = list + k;
            const quint32 offset = u32(image + 8);
            if (k == 0)
                put32(image + 4, quint32(endAfter)); // the first picture's new size
            else if (offset != 0)
                put32(image + 8, quint32(qint64(offset) + shift));
        }
        return true;
    }
    return true;
}

} // namespace tarvik
