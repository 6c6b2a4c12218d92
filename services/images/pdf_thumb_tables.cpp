/*
 * Holds both tables as function-local statics, each built on first call and returned by reference.
 */
#include "services/images/pdf_thumb_tables.h"

namespace tarvik {

QHash<QString, QByteArray> &PdfThumbTables::pdfThumbCache()
{
    static QHash<QString, QByteArray> cache;
    return cache;
}

QSet<QString> &PdfThumbTables::pdfThumbLoading()
{
    static QSet<QString> loading;
    return loading;
}

} // namespace tarvik
