#pragma once

#include "models/file_item.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tarvik {

// The file-system half of a folder listing, safe to run on any thread. It comes in
// two steps: first the whole folder is read, then each entry's status is queried
// (following links) and the entries are sorted. One status query (with the birth
// time) and one read of the creation record per entry give every date the listing
// shows, the same dates the host's "getFileDates" reports, without asking it. Those
// two queries are most of the time a large folder takes; they run on two threads.
class DirectoryScan
{
public:
    enum class Failure { None, Missing, PermissionDenied, Other };

    struct Names
    {
        QString folder;          // with a trailing "/"
        QList<QByteArray> names; // as the file system gives them, hidden ones left out
        QStringList texts;       // the same names as text
        QList<QByteArray> leftovers; // hidden names of the form of our temporary files
        Failure failure = Failure::None;
        QString error; // for Failure::Other: what went wrong, with the system's text
    };

    struct Entry
    {
        qsizetype nameIndex = 0; // position in Names::names
        QString path;
        QString name;
        qint64 size = 0;
        qint64 modifiedMs = 0;
        qint64 changedMs = 0; // status change: the creation date when nothing better is known
        // The creation record Tarvik keeps, else the birth time; nothing when the file
        // system reports neither (or for a broken link).
        std::optional<qint64> createdMs;
        bool isDirectory = false;

        // The date shown as created.
        qint64 creationMs() const { return createdMs.value_or(changedMs); }
    };

    struct Result
    {
        QList<Entry> entries; // folders first, then by lower-case name
        Failure failure = Failure::None;
        QString error;
    };

    static Names readNames(const QString &path);
    static Result statEntries(const Names &names);
    // The items in the scan's order.
    static QList<FileItem> items(const QList<Entry> &entries);
};

} // namespace tarvik
