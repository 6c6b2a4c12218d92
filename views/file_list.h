#pragma once

#include "models/date_bucket.h"
#include "models/file_item.h"
#include "models/location_bucket.h"
#include "models/sort_column.h"
#include "views/file_list_model.h"

#include <QStringList>
#include <QWidget>

#include <optional>

class QKeyEvent;
class QMimeData;

namespace tarvik {

class FileTableView;

// The sortable table of the shown folder. It owns the table's sort, the name
// column's width, the anchor of Shift-clicks and the keyboard's cursor; everything
// else (selection, opening, drops, file actions) goes to the home screen through
// the signals. Its size follows thumbnailScaleNotifier.
class FileList : public QWidget
{
    Q_OBJECT
public:
    explicit FileList(QWidget *parent = nullptr);

    void setFiles(const QList<FileItem> &files);
    void setSelectedPaths(const QStringList &paths);
    void setThumbnailScale(int scale);
    void setThumbnailSource(FileListModel::ThumbnailSource source);
    // Dropping files onto a row (copying a date between files) is offered only
    // while a handler is there to take it.
    void setFileDropEnabled(bool enabled) { m_fileDropEnabled = enabled; }

    // A fresh list: the sort from the settings, no anchor, the default name width.
    void restart(SortColumn column, SortDirection direction);
    void sortBy(SortColumn column);

    FileListModel *model() const { return m_model; }
    FileTableView *table() const { return m_table; }
    std::optional<int> anchorIndex() const { return m_anchor; }
    std::optional<int> nameColumnWidth() const { return m_nameColumnWidth; }
    // The row the keyboard acts on (the last one clicked or moved to), -1 for none.
    int cursorRow() const;

Q_SIGNALS:
    void selectionChanged(const QStringList &paths);
    void fileOpened(const FileItem &item);
    void sortChanged(SortColumn column, SortDirection direction);
    void fileDateDropped(const QString &sourcePath, const QString &targetPath);
    // A date bucket dropped on a row: the whole selection when the row is in it,
    // else that row alone (folders too).
    void dateBucketDropped(const DateBucket &bucket, const QStringList &paths);
    // A location bucket dropped on a row: the same paths as for a date bucket.
    void locationBucketDropped(const LocationBucket &bucket, const QStringList &paths);
    void contextMenuRequested(const FileItem &item, const QPoint &globalPos);
    // Keys on the cursor's row: F2, Delete, Ctrl+C; Backspace and Alt+Up go up.
    void renameRequested(const FileItem &item);
    void trashRequested(const FileItem &item);
    void copyRequested(const FileItem &item);
    void goUpRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    // The table's viewport gets its final width after this widget's own resize, so
    // the columns follow the viewport.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onRowClicked(int row, Qt::KeyboardModifiers modifiers);
    bool onKey(QKeyEvent *event);
    void moveCursorTo(int row, bool control, bool shift);
    int pageStep() const;
    void setCursorRow(int row);
    void showCursor();
    void onHeaderClicked(int section);
    void onSectionResized(int section, int oldSize, int newSize);
    void startDrag(int row, const QPoint &grab);
    FileListModel::DropHover dropHover(int row, const QMimeData *mime) const;
    void drop(int row, const QMimeData *mime);
    void applyColumnWidths();
    int dateCellWidth() const;
    int typeCellWidth() const;

    FileListModel *m_model = nullptr;
    FileTableView *m_table = nullptr;
    std::optional<int> m_anchor;
    std::optional<int> m_nameColumnWidth;
    QString m_cursorPath;
    int m_scale = 1;
    bool m_applyingWidths = false;
    bool m_fileDropEnabled = false;
};

} // namespace tarvik
