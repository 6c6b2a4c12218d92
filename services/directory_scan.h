#pragma once

#include <QList>
#include <QString>

#include <optional>

// The file-system half of a folder listing, safe to run on any thread: reads the
// whole folder first, then queries each entry's status, following links.
class DirectoryScan
{
public:
    struct Entry
    {
        QString path;
        QString name;
        qint64 size = 0;
        qint64 modifiedMs = 0;
        qint64 changedMs = 0; // status change: the creation date until the host knows better
        bool isDirectory = false;
    };

    enum class Failure { None, Missing, PermissionDenied, Other };

    struct Result
    {
        QList<Entry> entries;
        Failure failure = Failure::None;
        QString error; // for Failure::Other: what went wrong, with the system's text
    };

    static Result scan(const QString &path);
};
