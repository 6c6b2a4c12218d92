#pragma once

#include <QString>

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

    bool operator==(const DateSyncPreview &other) const = default;

private:
    QString m_oldName;
    QString m_newName;
    QString m_oldPath;
    QString m_newPath;
    bool m_hasConflict;
};
