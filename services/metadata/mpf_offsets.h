#pragma once

#include <QByteArray>

namespace tarvik {

// The multi-picture index (APP2 "MPF") counts its images' offsets from its own
// header; the pictures after the first move by as much as the first one's end moved.
class MpfOffsets
{
public:
    // Rewrites the index whose header now starts at `headerAfter` in `file`, the
    // first picture having ended at `endBefore` (header at `headerBefore`) and now
    // ending at `endAfter`. False when the index does not fit in the file.
    static bool move(QByteArray &file, qsizetype headerBefore, qsizetype endBefore,
                     qsizetype headerAfter, qsizetype endAfter);
};

} // namespace tarvik
