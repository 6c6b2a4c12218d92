#pragma once

#include "services/images/thumbnail_cache.h"

#include <QImage>
#include <QString>

namespace tarvik {

// Makes the square picture of a file row: from the shared thumbnail store when it
// holds one, else from the quickest source good enough (the photo's embedded
// thumbnail, HEIF's own thumbnail, or a scaled decode), storing what it made.
// Blocking: call it on a worker thread.
class ThumbnailMaker
{
public:
    // `pixels` × `pixels`, the picture filling the square ("cover"); null when the
    // file gives no picture. `cache` may have no root: nothing is then read or written.
    static QImage make(const QString &path, int pixels, const ThumbnailCache &cache);
};

} // namespace tarvik
