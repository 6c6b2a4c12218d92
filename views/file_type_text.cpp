#include "views/file_type_text.h"

namespace tarvik {

QString FileTypeText::shown(const QString &type)
{
    if (type == QLatin1String("Folder"))
        return tr("Folder");
    if (type == QLatin1String("PDF Document"))
        return tr("PDF Document");
    if (type == QLatin1String("Video"))
        return tr("Video");
    // "JPEG Image", "HEIC Image"; "TXT File" for any other extension.
    if (type.endsWith(QLatin1String(" Image")))
        return tr("%1 Image").arg(type.chopped(6));
    if (type.endsWith(QLatin1String(" File")))
        return tr("%1 File").arg(type.chopped(5));
    return type;
}

} // namespace tarvik
