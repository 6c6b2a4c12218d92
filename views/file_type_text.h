#pragma once

#include <QCoreApplication>
#include <QString>

namespace tarvik {

// A file's kind as the list and the detail panel show it. The file item names it
// in English ("JPEG Image", "TXT File"), as tarvik-cli prints it; the window says
// the same in the user's language.
class FileTypeText
{
    Q_DECLARE_TR_FUNCTIONS(FileTypeText)
public:
    static QString shown(const QString &type);
};

} // namespace tarvik
