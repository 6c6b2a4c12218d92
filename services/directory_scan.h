#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// The file-system half of a folder listing, safe to run on any thread. It comes in
// two steps so that the host can be asked for creation dates while the status
// queries run: first the whole folder is read, then each entry's status is
// queried (following links) and the entries are sorted.
class DirectoryScan
{
public:
    enum class Failure { None, Missing, PermissionDenied, Other };

    struct Names
    {
        QString folder;          // with a trailing "/"
        QList<QByteArray> names; // as the file system gives them, hidden ones left out
        Failure failure = Failure::None;
        QString error; // for Failure::Other: what went wrong, with the system's text

        QString pathOf(qsizetype index) const;
    };

    struct Entry
    {
        qsizetype nameIndex = 0; // position in Names::names
        QString path;
        QString name;
        qint64 size = 0;
        QDateTime modified;
        QDateTime changed; // status change: the creation date until the host knows better
        bool isDirectory = false;
    };

    struct Result
    {
        QList<Entry> entries; // folders first, then by lower-case name
        Failure failure = Failure::None;
        QString error;
    };

    static Names readNames(const QString &path);
    static Result statEntries(const Names &names);
};
