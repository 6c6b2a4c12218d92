#include "views/file_size_text.h"

#include "models/file_item.h"

namespace tarvik {

QString FileSizeText::shown(const FileItem &item, const QLocale &locale)
{
    QString text = item.formattedSize();
    const QString point = locale.decimalPoint();
    // The item's text has at most one point, between the whole and the tenths.
    const qsizetype at = text.indexOf(QLatin1Char('.'));
    if (at > 0 && point != QLatin1String("."))
        text.replace(at, 1, point);
    return text;
}

} // namespace tarvik
