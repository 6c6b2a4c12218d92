#pragma once

#include <QLocale>
#include <QString>

namespace tarvik {

class FileItem;

// A file's size as the list and the detail panel show it: the file item writes
// "88.7 KB", as tarvik-cli prints it for scripts to read; the window writes the
// number as the user's locale does ("88,7 KB" in German).
class FileSizeText
{
public:
    static QString shown(const FileItem &item, const QLocale &locale = QLocale());
};

} // namespace tarvik
