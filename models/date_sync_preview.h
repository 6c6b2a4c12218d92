#pragma once

#include "models/capture_time.h"

#include <QString>

#include <optional>

namespace tarvik {

// What applying a date to one file would do: its new name and whether that name is taken.
class DateSyncPreview
{
public:
    DateSyncPreview(QString oldName, QString newName, QString oldPath, QString newPath,
                    bool hasConflict)
        : m_oldName(std::move(oldName)),
          m_newName(std::move(newName)),
          m_oldPath(std::move(oldPath)),
          m_newPath(std::move(newPath)),
          m_hasConflict(hasConflict)
    {
    }

    const QString &oldName() const { return m_oldName; }
    const QString &newName() const { return m_newName; }
    const QString &oldPath() const { return m_oldPath; }
    const QString &newPath() const { return m_newPath; }
    bool hasConflict() const { return m_hasConflict; }
    // Whether the application rewrites the file's EXIF dates, and the capture date
    // they hold now (nothing when it has none), once the caller has read it.
    bool writesExif() const { return m_writesExif; }
    const std::optional<CaptureTime> &oldExifDate() const { return m_oldExifDate; }
    DateSyncPreview withExif(bool writes, std::optional<CaptureTime> old) const
    {
        DateSyncPreview copy = *this;
        copy.m_writesExif = writes;
        copy.m_oldExifDate = std::move(old);
        return copy;
    }

    bool operator==(const DateSyncPreview &other) const = default;

private:
    QString m_oldName;
    QString m_newName;
    QString m_oldPath;
    QString m_newPath;
    bool m_hasConflict;
    bool m_writesExif = false;
    std::optional<CaptureTime> m_oldExifDate;
};

} // namespace tarvik
