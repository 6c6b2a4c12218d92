#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

namespace tarvik {

// The two process-wide tables behind PDF row thumbnails, shared by every row and
// kept for the whole run. UI thread only.
class PdfThumbTables
{
public:
    // Rendered first pages (encoded image bytes) by path; never removed or refreshed,
    // so a page rendered at one thumbnail scale serves every other scale.
    static QHash<QString, QByteArray> &pdfThumbCache();
    // Paths whose rendering was asked for and has not settled. A path whose rendering
    // gave nothing stays here for the rest of the run, so it is not asked for again.
    static QSet<QString> &pdfThumbLoading();
};

} // namespace tarvik
