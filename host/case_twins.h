#pragma once

#include "services/platform/channel_reply.h"

#include <QList>
#include <QString>

#include <utility>
#include <vector>

namespace tarvik {

// Two new names of one batch that differ only in letter case are one name on a
// file system that ignores case: the later rename is refused as such (before it is
// recorded), rather than with the system's "file exists" or not at all.
class CaseTwins
{
public:
    // Takes each refused rename out of `renames` and `index` (the position of its
    // reply in `replies`) and puts its error in `replies`.
    static void refuse(std::vector<std::pair<QString, QString>> &renames,
                       QList<qsizetype> &index, QList<ChannelReply> &replies);
};

} // namespace tarvik
