#pragma once

#include "models/file_item.h"
#include "models/sort_column.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QSet>
#include <QImage>
#include <QList>
#include <QStringList>

#include <functional>

namespace tarvik {

// The rows of the file list: the shown folder's items in the table's sort order,
// with everything the delegate paints available as roles.
class FileListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { ThumbnailColumn, NameColumn, CreatedColumn, ModifiedColumn, TypeColumn,
                  SizeColumn, ColumnCount };
    enum Role {
        PathRole = Qt::UserRole + 1,
        IsDirectoryRole,
        IsImageRole,
        DiscrepancyRole,
        SelectedRole,
        DropHoverRole, // a DropHover value
        ThumbnailRole, // QImage, null while there is none
        ThumbnailSizeRole,
    };
    enum DropHover { NoHover, FileHover, LocationBucketHover, DateBucketHover };

    using ThumbnailSource = std::function<QImage(const FileItem &, int edge)>;

    explicit FileListModel(QObject *parent = nullptr);

    void setFiles(const QList<FileItem> &files);
    void setSelectedPaths(const QStringList &paths);
    void setSort(SortColumn column, SortDirection direction);
    void setThumbnailSize(int edge);
    void setThumbnailSource(ThumbnailSource source);
    void setDropHover(int row, DropHover hover);
    // A thumbnail for `path` became available.
    void thumbnailChanged(const QString &path);

    SortColumn sortColumn() const { return m_sortColumn; }
    SortDirection sortDirection() const { return m_sortDirection; }
    const QList<FileItem> &sortedItems() const { return m_sorted; }
    QStringList sortedPaths() const;
    const QStringList &selectedPaths() const { return m_selected; }

    // Folders first; then by the column, negated for descending. Equal items keep
    // no defined order.
    static QList<FileItem> sorted(const QList<FileItem> &files, SortColumn column,
                                  SortDirection direction);
    static QString formatDate(const QDateTime &dateTime);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    void resort();
    void emitRowChanged(int row);

    QList<FileItem> m_files;
    QList<FileItem> m_sorted;
    QHash<QString, int> m_rowOfPath;
    QStringList m_selected;
    QSet<QString> m_selectedSet; // for painting: contains() on a list is linear
    SortColumn m_sortColumn = SortColumn::name;
    SortDirection m_sortDirection = SortDirection::ascending;
    int m_thumbnailSize = 28;
    ThumbnailSource m_thumbnailSource;
    int m_hoverRow = -1;
    DropHover m_hover = NoHover;
};

} // namespace tarvik
