#pragma once

#include "models/file_item.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tarvik {

// Turns the paths typed on the command line into the file items the window would
// have for them, taken from the folder listing itself, so dates and names are
// exactly those the program sees. A path that cannot be used gets a one-line
// reason naming it as typed.
class CliFileItems
{
public:
    struct Entry
    {
        QString argument;
        std::optional<FileItem> item;
        QString error; // when there is no item
    };

    // `eachOnce`: a file named more than once (or through a link) is given once,
    // where it was first named.
    static QCoro::Task<QList<Entry>> load(QStringList arguments, bool foldersAllowed,
                                          bool eachOnce = true);

    // The absolute, cleaned form of a typed path.
    static QString absolutePath(const QString &argument);
    // The reason a typed path is not there: "no such file", "permission denied", or
    // a name that is not valid UTF-8.
    static QString whyNotFound(const QString &argument, const QString &path);
};

} // namespace tarvik
