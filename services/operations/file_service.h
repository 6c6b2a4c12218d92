#pragma once

#include "models/file_item.h"
#include "services/operations/directory_scan.h"

#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace tarvik {

// Turns a folder into the file items the home screen shows. Stateless.
class FileService
{
public:
    // Either items or an error text, never both.
    struct Listing
    {
        QList<FileItem> items;
        std::optional<QString> error;
        QString notice; // temporary files of a killed run removed, when there were
    };

    static const QString missingFolderError;    // "Directory does not exist"
    static const QString permissionDeniedError; // "Permission denied. Try selecting ..."

    // Folders first, then files, each by case-insensitive name; hidden entries left
    // out; links count as what they point to. The whole scan (names, status, creation
    // dates, sorting) runs on a worker thread, so the window keeps painting while a
    // large folder lists; the creation date is the one the host's "getFileDates"
    // would report (Tarvik's creation record, else the birth time), read directly,
    // with the status-change time where the file system has neither.
    QCoro::Task<Listing> listDirectory(QString path) const;

    // The same listing as raw entries (instants rather than date-times), for a
    // caller that turns ten thousand dates into text and converts them itself.
    struct EntryListing
    {
        QList<DirectoryScan::Entry> entries;
        std::optional<QString> error;
        QString notice;
    };
    QCoro::Task<EntryListing> listEntries(QString path) const;

    // ("/", "/"), ("Users", "/Users"), ... for every component of the path.
    static QList<QPair<QString, QString>> breadcrumbs(const QString &path);
    // The folder part of the path; nothing for the root.
    static std::optional<QString> parentDirectory(const QString &path);
};

} // namespace tarvik
