#pragma once

#include <QStringList>

namespace tarvik {

// How accepted AI suggestions are applied: the two preferences that shape a name
// and its metadata, read by the caller.
struct AiRenameApplyOptions
{
    bool prependDate = true;       // "prepend_date"
    bool writeTitleCaption = true; // "write_exif_title_caption"
};

// What applying accepted AI suggestions did: one error line per failed item and
// the final paths of the items handled, both in item order.
struct AiRenameApplyOutcome
{
    QStringList errors;
    QStringList handledPaths;
};

} // namespace tarvik
