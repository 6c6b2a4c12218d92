#pragma once

#include "models/date_granularity.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace tarvik {

// One entry of the folder being shown. Only the folder listing creates these;
// everything beyond the six facts is derived on request.
class FileItem
{
public:
    FileItem(QString path, QString name, qint64 size, QDateTime created, QDateTime modified,
             bool isDirectory);

    const QString &path() const { return m_path; }
    const QString &name() const { return m_name; }
    qint64 size() const { return m_size; }
    const QDateTime &created() const { return m_created; }
    const QDateTime &modified() const { return m_modified; }
    bool isDirectory() const { return m_isDirectory; }

    // Lower-case, with its dot; empty when the name has no dot past its first character.
    QString extension() const;
    bool isImage() const;
    bool isPreviewable() const;
    bool isHeif() const;
    QString type() const;
    QString formattedSize() const;

    std::optional<QDateTime> fileNameDate() const;
    std::optional<DateGranularity> fileNameDateGranularity() const;
    bool hasDateDiscrepancy() const;
    QString stripDatePrefix() const;

    bool operator==(const FileItem &other) const = default;

    // Shared helpers for code that has a name but no item (rename, title case, services).
    static QString extensionOf(const QString &name);
    static bool isImageName(const QString &name);
    static QString stripDatePrefixFrom(const QString &name);
    static QString formatSize(qint64 bytes);
    // The same facts as the members of that name, for code that holds a listing's
    // raw entries rather than items (the command line's list).
    static QString typeOf(const QString &name, bool isDirectory);
    static QString formattedSizeOf(qint64 size, bool isDirectory);
    static std::optional<QDateTime> fileNameDateOf(const QString &name);
    // Against the local date of the creation date.
    static bool hasDateDiscrepancy(const QString &name, const QDate &created);

    static const QStringList &imageExtensions();
    static const QStringList &previewableExtensions();

private:
    struct NameDate
    {
        QDate date;
        DateGranularity granularity;
    };
    static std::optional<NameDate> nameDateOf(const QString &name);
    static bool disagrees(const NameDate &named, const QDate &created);

    QString m_path;
    QString m_name;
    qint64 m_size = 0;
    QDateTime m_created;
    QDateTime m_modified;
    bool m_isDirectory = false;
};

} // namespace tarvik
