#pragma once

#include "models/file_date_copy_plan.h"
#include "models/file_date_copy_result.h"
#include "models/file_item.h"
#include "models/zone_choice.h"
#include "services/metadata/exif_service.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace tarvik {

// Copies one file's dates onto another (a file dropped onto a file): the target
// gets the source's created and modified times shifted by the user's offset, a
// full-date name prefix from the new created time and, for images, that time in
// its EXIF dates. Asking the user and reporting belong to the caller.
class FileDateCopyService
{
public:
    // Finds source and target among the listed items and shifts the source's dates
    // by the "file date drag offset" setting; nothing when either is not listed.
    static std::optional<FileDateCopyPlan> plan(const QList<FileItem> &files,
                                                const QString &sourcePath,
                                                const QString &targetPath);
    static FileDateCopyPlan plan(const FileItem &source, const FileItem &target,
                                 qint64 offsetSeconds);

    // Rename (skipped silently when the dated name is taken), EXIF, timestamps.
    // Steps done before a failure stay done.
    // The EXIF dates show the new created time in `zone` (by default the photo's
    // own offset, else the system zone's on that date), so they name the same
    // instant as the file times.
    // Every change is recorded for undo in `step`.
    QCoro::Task<FileDateCopyResult> apply(JournalStepHandle step, FileDateCopyPlan plan,
                                          ZoneChoice zone = {});

    // What the copy does besides the times, one line each: the rename with the
    // date prefix (when the setting asks for one and the name is free) and the
    // EXIF dates a JPEG gets.
    static QStringList changes(const FileDateCopyPlan &plan);

    // "+1 hour", "-1 day", "+2 hour": sign, whole count of the largest unit, singular.
    static QString formatOffset(qint64 seconds);

private:
    ExifService m_exif;
};

} // namespace tarvik
