/*
 * Keeps the folder's items twice, as they were given and in sort order, and answers the view by
 * row from the sorted copy. New files or a new sort rebuild that copy and the path-to-row map
 * together, inside a model reset. Selection, drop hover and finished thumbnails leave the order
 * alone and just announce changed roles. The selection is held by path, so it survives a reorder,
 * while the hover is held by row number.
 */
#include "views/file_list_model.h"

#include "models/visible_name.h"
#include "views/file_size_text.h"
#include "views/file_type_text.h"

#include <QFont>
#include <QLocale>

#include <algorithm>
#include <numeric>

namespace tarvik {

namespace {

// Three-way result (negative, zero, positive) rather than a plain less-than, because the caller
// flips it with a sign for descending order. The keys matter for name and type; the other columns
// read the items themselves.
int compareBy(const FileItem &a, const FileItem &b, SortColumn column, const QString &keyA,
              const QString &keyB)
{
    switch (column) {
    case SortColumn::name:
    case SortColumn::type:
        return QString::compare(keyA, keyB, Qt::CaseSensitive);
    case SortColumn::created:
        return a.created() < b.created() ? -1 : (b.created() < a.created() ? 1 : 0);
    case SortColumn::modified:
        return a.modified() < b.modified() ? -1 : (b.modified() < a.modified() ? 1 : 0);
    case SortColumn::size:
        return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
    }
    return 0;
}

} // namespace

FileListModel::FileListModel(QObject *parent) : QAbstractTableModel(parent) {}

QList<FileItem> FileListModel::sorted(const QList<FileItem> &files, SortColumn column,
                                      SortDirection direction)
{
    // Keys are made once: lower-casing inside the comparator would cost a folder of
    // 10,000 entries a few hundred thousand allocations.
    QStringList keys;
    keys.reserve(files.size());
    // Each distinct type gets its label once, and the column sorts by that label, the same text
    // data() shows in the cell.
    QHash<QString, QString> shownTypes; // a folder holds few kinds
    for (const FileItem &item : files) {
        if (column == SortColumn::name) {
            keys.append(item.name().toLower());
        } else if (column == SortColumn::type) {
            const QString type = item.type();
            auto shown = shownTypes.constFind(type);
            if (shown == shownTypes.constEnd())
                shown = shownTypes.insert(type, FileTypeText::shown(type));
            keys.append(*shown);
        } else {
            // The placeholder keeps keys as long as files: the comparator indexes both with the
            // same number, whatever the column.
            keys.append(QString());
        }
    }
    // Positions are sorted instead of items, so that an item and its key stay paired without
    // moving either.
    QList<qsizetype> order(files.size());
    std::iota(order.begin(), order.end(), 0);
    const int sign = direction == SortDirection::ascending ? 1 : -1;
    // Items that compare equal keep their order from the input in both directions, since a zero
    // stays zero under either sign.
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        // Tested before the sign is applied, so folders stay on top in descending order too.
        if (files[a].isDirectory() != files[b].isDirectory())
            return files[a].isDirectory();
        // Descending, with keys "a" and "b": the comparison is negative, times -1 it is positive,
        // so "a" does not go before "b". Equal keys give 0 < 0, false both ways, as the sort
        // requires.
        return sign * compareBy(files[a], files[b], column, keys[a], keys[b]) < 0;
    });
    QList<FileItem> result;
    result.reserve(files.size());
    for (qsizetype i : order)
        result.append(files[i]);
    return result;
}

QString FileListModel::formatDate(const QDateTime &dateTime)
{
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toString(dateTime, QStringLiteral("yyyy-MM-dd  HH:mm"));
}

void FileListModel::setFiles(const QList<FileItem> &files)
{
    beginResetModel();
    m_files = files;
    // The hover is a row number of the old list and would light up an unrelated item in the new
    // one.
    m_hoverRow = -1;
    m_hover = NoHover;
    resort();
    endResetModel();
}

void FileListModel::setSelectedPaths(const QStringList &paths)
{
    // The comparison includes the order of the paths; the same paths in another order count as a
    // change.
    if (paths == m_selected)
        return;
    m_selected = paths;
    m_selectedSet = QSet<QString>(paths.begin(), paths.end());
    // Without rows the last index would be row -1, which is not valid for dataChanged.
    if (!m_sorted.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(int(m_sorted.size()) - 1, ColumnCount - 1),
                           {SelectedRole});
}

void FileListModel::setSort(SortColumn column, SortDirection direction)
{
    // A reset makes views drop their current index and scroll state, so an unchanged sort must not
    // cause one.
    if (column == m_sortColumn && direction == m_sortDirection)
        return;
    beginResetModel();
    m_sortColumn = column;
    m_sortDirection = direction;
    resort();
    endResetModel();
    // The header's font depends on the sort column, so the old and the new one both need
    // repainting.
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

void FileListModel::setThumbnailSize(int edge)
{
    if (edge == m_thumbnailSize)
        return;
    // The delegate derives the row height from this size, so the view has to lay out its rows
    // again, not just repaint them.
    beginResetModel();
    m_thumbnailSize = edge;
    endResetModel();
}

void FileListModel::setThumbnailSource(ThumbnailSource source)
{
    // Function objects cannot be compared, so there is no early return for an unchanged source as
    // in the other setters.
    beginResetModel();
    m_thumbnailSource = std::move(source);
    endResetModel();
}

// At most one row is highlighted. Moving from row 3 to row 5 announces both, the first to clear
// and the second to light up; NoHover stores -1 whatever row is passed, and emitRowChanged()
// ignores it.
void FileListModel::setDropHover(int row, DropHover hover)
{
    const int oldRow = m_hoverRow;
    m_hoverRow = hover == NoHover ? -1 : row;
    m_hover = hover;
    emitRowChanged(oldRow);
    emitRowChanged(m_hoverRow);
}

void FileListModel::thumbnailChanged(const QString &path)
{
    // A thumbnail may arrive after the folder has changed; its path then has no row and nothing is
    // announced.
    const auto it = m_rowOfPath.constFind(path);
    if (it != m_rowOfPath.constEnd())
        Q_EMIT dataChanged(index(*it, ThumbnailColumn), index(*it, ThumbnailColumn),
                           {ThumbnailRole});
}

QStringList FileListModel::sortedPaths() const
{
    QStringList paths;
    paths.reserve(m_sorted.size());
    for (const FileItem &item : m_sorted)
        paths.append(item.path());
    return paths;
}

// Call this between beginResetModel() and endResetModel(), as both callers do: it replaces the
// rows and the map without telling the views. If a path occurs twice, the map keeps the later row.
void FileListModel::resort()
{
    m_sorted = sorted(m_files, m_sortColumn, m_sortDirection);
    m_rowOfPath.clear();
    m_rowOfPath.reserve(m_sorted.size());
    for (int row = 0; row < m_sorted.size(); ++row)
        m_rowOfPath.insert(m_sorted[row].path(), row);
}

void FileListModel::emitRowChanged(int row)
{
    if (row >= 0 && row < m_sorted.size())
        Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1), {DropHoverRole});
}

int FileListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells have no children in a flat table.
    return parent.isValid() ? 0 : int(m_sorted.size());
}

int FileListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FileListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_sorted.size())
        return {};
    const FileItem &item = m_sorted[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        switch (index.column()) {
        case NameColumn: return VisibleName::of(item.name());
        case CreatedColumn: return formatDate(item.created());
        case ModifiedColumn: return formatDate(item.modified());
        case TypeColumn: return FileTypeText::shown(item.type());
        case SizeColumn: return FileSizeText::shown(item);
        // The thumbnail column has no text to display, but a screen reader gets the file's name
        // there.
        default: return role == Qt::AccessibleTextRole ? VisibleName::of(item.name()) : QVariant();
        }
    case Qt::TextAlignmentRole:
        return index.column() == SizeColumn ? int(Qt::AlignRight | Qt::AlignVCenter)
                                            : int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ToolTipRole:
        if (index.column() == NameColumn && item.hasDateDiscrepancy())
            return tr("Filename date does not match created date");
        if (index.column() == TypeColumn) // the whole label where a narrow list cuts it
            return FileTypeText::shown(item.type());
        return {};
    case PathRole: return item.path();
    case IsDirectoryRole: return item.isDirectory();
    case IsImageRole: return item.isImage();
    case DiscrepancyRole: return item.hasDateDiscrepancy();
    case SelectedRole: return m_selectedSet.contains(item.path());
    case DropHoverRole: return index.row() == m_hoverRow ? int(m_hover) : int(NoHover);
    case ThumbnailSizeRole: return m_thumbnailSize;
    case ThumbnailRole:
        // The source is asked each time this role is read, which includes painting, so a slow
        // source slows down scrolling. Folders are never passed to it.
        if (index.column() == ThumbnailColumn && m_thumbnailSource && !item.isDirectory())
            return m_thumbnailSource(item, m_thumbnailSize);
        return {};
    default:
        return {};
    }
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    static const char *const labels[] = {"", QT_TR_NOOP("Name"), QT_TR_NOOP("Created"),
                                         QT_TR_NOOP("Modified"), QT_TR_NOOP("Type"),
                                         QT_TR_NOOP("Size")};
    // The added 1 skips the thumbnail column, so SortColumn has to list its values in the same
    // order as Column does from NameColumn on.
    const bool isSortColumn = section == int(m_sortColumn) + 1;
    switch (role) {
    case Qt::DisplayRole:
        return tr(labels[section]);
    case Qt::FontRole: {
        QFont font;
        font.setPixelSize(12);
        font.setWeight(isSortColumn ? QFont::Bold : QFont::DemiBold);
        return font;
    }
    case Qt::TextAlignmentRole:
        return section == SizeColumn ? int(Qt::AlignRight | Qt::AlignVCenter)
                                     : int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

Qt::ItemFlags FileListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Selectable for screen readers, which read the selection off the view's
    // selection model; the view itself selects nothing (the rows paint their own).
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
    // Folders accept drops but cannot be dragged.
    if (!m_sorted[index.row()].isDirectory())
        f |= Qt::ItemIsDragEnabled;
    return f;
}

} // namespace tarvik
