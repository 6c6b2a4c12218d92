/*
 * Ties a sortable table of files to its model and turns clicks, keys, drags and drops into
 * signals. A click or key does not change the selection here: FileSelection works out the next
 * set, selectionChanged offers it, and the model takes it when setSelectedPaths is called. The
 * cursor is held as a path, the start of a range as a row in m_anchor. Column widths are set in
 * applyColumnWidths alone, which runs again whenever the size, font, scale, files or dragged name
 * width change.
 */
#include "views/file_list.h"

#include "app/app_notifiers.h"
#include "views/accessible_selection_mirror.h"
#include "views/date_bucket_mime.h"
#include "views/file_drag_feedback.h"
#include "views/file_list_drops.h"
#include "views/file_list_keys.h"
#include "views/file_paths_mime.h"
#include "views/file_row_delegate.h"
#include "views/file_selection.h"
#include "views/file_table_view.h"
#include "views/file_type_text.h"
#include "views/home_layout.h"
#include "views/location_bucket_mime.h"

#include <QDrag>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMimeData>
#include <QSet>
#include <QVBoxLayout>

namespace tarvik {

FileList::FileList(QWidget *parent) : QWidget(parent)
{
    m_model = new FileListModel(this);
    m_table = new FileTableView(this);
    m_table->setModel(m_model);
    m_table->setItemDelegate(new FileRowDelegate(m_table));
    new AccessibleSelectionMirror(m_table, FileListModel::SelectedRole);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_table);
    // The viewport can change size without this widget doing so, for instance when a scroll bar
    // appears; the filter is how the list hears of it.
    m_table->viewport()->installEventFilter(this);
    m_table->installEventFilter(this); // a new font measures the dates anew

    QHeaderView *header = m_table->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setHighlightSections(false);
    // Lets computed widths through as they are; the style's own minimum could otherwise widen a
    // narrow column.
    header->setMinimumSectionSize(0);
    header->setTextElideMode(Qt::ElideRight);
    header->setAccessibleName(tr("Columns"));
    // Only the name column can be dragged by the user. The others change through
    // applyColumnWidths.
    for (int c = 0; c < FileListModel::ColumnCount; ++c)
        header->setSectionResizeMode(c, c == FileListModel::NameColumn ? QHeaderView::Interactive
                                                                       : QHeaderView::Fixed);

    connect(header, &QHeaderView::sectionClicked, this, &FileList::onHeaderClicked);
    connect(header, &QHeaderView::sectionResized, this, &FileList::onSectionResized);
    connect(m_table, &FileTableView::rowClicked, this, &FileList::onRowClicked);
    connect(m_table, &FileTableView::rowDoubleClicked, this, [this](int row) {
        if (row < m_model->sortedItems().size())
            Q_EMIT fileOpened(m_model->sortedItems()[row]);
    });
    connect(m_table, &FileTableView::rowContextMenu, this, [this](int row, const QPoint &pos) {
        if (row < m_model->sortedItems().size())
            Q_EMIT contextMenuRequested(m_model->sortedItems()[row], pos);
    });
    connect(m_table, &FileTableView::dragRequested, this, &FileList::startDrag);
    m_table->dropHoverFor = [this](int row, const QMimeData *mime) { return dropHover(row, mime); };
    m_table->dropOnRow = [this](int row, const QMimeData *mime) { drop(row, mime); };
    m_table->keyHandler = [this](QKeyEvent *event) { return onKey(event); };
    // Asks the same actionFor as onKey does, so the two agree on which keys belong to the list.
    m_table->takesKey = [](const QKeyEvent &event) {
        return FileListKeys::actionFor(event).command != FileListKeys::Command::None;
    };
    // The cursor is kept by path: a new listing or sort puts it back on its file.
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                // An invalid index leaves the path alone. When showCursor clears the index because
                // the file is not listed, the path survives, and the cursor returns if a later
                // listing has the file again.
                if (current.isValid() && current.row() < m_model->sortedItems().size())
                    m_cursorPath = m_model->sortedItems()[current.row()].path();
            });
    // A reset drops the view's current index. This is connected after setModel, so the view has
    // dealt with the reset before the cursor is put back.
    connect(m_model, &QAbstractItemModel::modelReset, this, &FileList::showCursor);

    restart(SortColumn::name, SortDirection::ascending);
    setThumbnailScale(int(thumbnailScaleNotifier().value()));
    thumbnailScaleNotifier().addListener(this,
                                         [this](qint64 scale) { setThumbnailScale(int(scale)); });
}

void FileList::setFiles(const QList<FileItem> &files)
{
    m_model->setFiles(files);
    applyColumnWidths(); // the Type column fits the longest type shown
}

void FileList::setSelectedPaths(const QStringList &paths)
{
    m_model->setSelectedPaths(paths);
    // A selection made elsewhere (a file opened at start, the files a change
    // renamed) brings the cursor along when it is not on one of them.
    if (!paths.isEmpty() && !paths.contains(m_cursorPath)) {
        m_cursorPath = paths.last();
        showCursor();
    }
}

int FileList::cursorRow() const
{
    // Also -1 when the cursor's file is not in the present listing, as indexOf finds nothing then.
    return m_cursorPath.isEmpty() ? -1 : int(m_model->sortedPaths().indexOf(m_cursorPath));
}

void FileList::setCursorRow(int row)
{
    // The row must exist. moveCursorTo clamps it first, and onKey returns early on an empty list.
    m_cursorPath = m_model->sortedItems()[row].path();
    showCursor();
}

void FileList::showCursor()
{
    const int row = cursorRow();
    QItemSelectionModel *current = m_table->selectionModel();
    if (row < 0) {
        current->clearCurrentIndex();
        return;
    }
    const QModelIndex index = m_model->index(row, FileListModel::NameColumn);
    // NoUpdate moves the current index without touching the view's own selection; which rows count
    // as selected is kept in the model as paths.
    current->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    m_table->scrollTo(index);
    m_table->viewport()->update();
}

int FileList::pageStep() const
{
    const int rowHeight = std::max(1, m_table->verticalHeader()->defaultSectionSize());
    // One row less than fits, so a row of the old page stays in view: 400 px with rows of 32 px
    // gives 12 - 1 = 11. The minimum of 1 keeps the page keys moving in a very low window.
    return std::max(1, m_table->viewport()->height() / rowHeight - 1);
}

void FileList::moveCursorTo(int row, bool control, bool shift)
{
    const QStringList &sorted = m_model->sortedPaths();
    // Steps past either end stop at the first or last row. The list must not be empty, since clamp
    // needs an upper bound that is not below the lower one.
    row = std::clamp(row, 0, int(sorted.size()) - 1);
    // A range begun with no anchor starts at the cursor, or at row 0 without one. This has to be
    // read before setCursorRow moves the cursor.
    if (shift && !m_anchor)
        m_anchor = std::max(cursorRow(), 0);
    const QStringList next =
        FileSelection::afterMove(m_model->selectedPaths(), sorted, m_anchor, row, control, shift);
    // Only a plain move sets the anchor anew. With the anchor at 2, two Shift+Down steps ask for
    // rows 3 and 4, both measured from 2.
    if (!shift && !control)
        m_anchor = row;
    setCursorRow(row);
    // Sent last, when the cursor is already on its new row, and only if the selection differs.
    if (next != m_model->selectedPaths())
        Q_EMIT selectionChanged(next);
}

bool FileList::onKey(QKeyEvent *event)
{
    using FileListKeys::Command;
    const FileListKeys::Action action = FileListKeys::actionFor(*event);
    if (action.command == Command::None)
        return false;
    // Handled before the check for an empty list, so that going up works from an empty folder too.
    if (action.command == Command::GoUp) {
        Q_EMIT goUpRequested();
        return true;
    }
    const QList<FileItem> &items = m_model->sortedItems();
    // The key still counts as handled; everything below needs at least one row.
    if (items.isEmpty())
        return true;
    const int cursor = cursorRow();
    const int last = int(items.size()) - 1;
    // With nothing selected, the first Up or Down takes the row the cursor shows
    // (the first row once Tab has brought the focus here).
    const bool upOrDown = action.command == Command::Up || action.command == Command::Down;
    if (upOrDown && cursor >= 0 && m_model->selectedPaths().isEmpty() && !action.control) {
        moveCursorTo(cursor, false, action.shift);
        return true;
    }
    switch (action.command) {
    case Command::Up:
        // Without a cursor Up starts from the last row. Down needs no such case, as -1 + 1 is the
        // first row.
        moveCursorTo(cursor < 0 ? last : cursor - 1, action.control, action.shift);
        return true;
    case Command::Down:
        moveCursorTo(cursor + 1, action.control, action.shift);
        return true;
    case Command::PageUp:
        moveCursorTo(cursor - pageStep(), action.control, action.shift);
        return true;
    case Command::PageDown:
        moveCursorTo(cursor + pageStep(), action.control, action.shift);
        return true;
    case Command::Home:
        moveCursorTo(0, action.control, action.shift);
        return true;
    case Command::End:
        moveCursorTo(last, action.control, action.shift);
        return true;
    case Command::SelectAll:
        Q_EMIT selectionChanged(m_model->sortedPaths());
        return true;
    default:
        break;
    }
    // The rest act on the cursor's row; with none yet, the first row.
    const int row = cursor < 0 ? 0 : cursor;
    // A copy rather than a reference: a slot run by the signals below may replace the model's list
    // while the item is still in use.
    const FileItem item = items[row];
    switch (action.command) {
    case Command::Select:
        onRowClicked(row, action.control ? Qt::ControlModifier : Qt::NoModifier);
        break;
    case Command::Open: Q_EMIT fileOpened(item); break;
    case Command::Menu: {
        // Moving the cursor scrolls the row into view first, so the cell measured next, whose
        // lower left corner places the menu, is on screen.
        setCursorRow(row);
        const QRect cell = m_table->visualRect(m_model->index(row, FileListModel::NameColumn));
        Q_EMIT contextMenuRequested(item, m_table->viewport()->mapToGlobal(cell.bottomLeft()));
        break;
    }
    case Command::Rename: Q_EMIT renameRequested(item); break;
    case Command::Trash: Q_EMIT trashRequested(item); break;
    case Command::Copy: Q_EMIT copyRequested(item); break;
    default: break;
    }
    return true;
}

void FileList::setThumbnailScale(int scale)
{
    m_scale = std::clamp(scale, 1, 4);
    const int edge = HomeLayout::thumbnailSize(m_scale);
    m_model->setThumbnailSize(edge);
    // A row is the thumbnail plus 8 px and never less than 24: an edge of 64 gives 72, an edge of
    // 10 gives 24.
    m_table->verticalHeader()->setDefaultSectionSize(std::max(edge + 8, 24));
    applyColumnWidths();
}

void FileList::setThumbnailSource(FileListModel::ThumbnailSource source)
{
    m_model->setThumbnailSource(std::move(source));
}

void FileList::restart(SortColumn column, SortDirection direction)
{
    m_anchor.reset();
    m_nameColumnWidth.reset();
    // Cleared before the sort is set: should that reset the model, showCursor finds no path and
    // leaves no row current. Unlike sortBy, restart forgets cursor, anchor and dragged width, and
    // does not emit sortChanged.
    m_cursorPath.clear();
    m_model->setSort(column, direction);
    // The thumbnail takes section 0, so a sort column sits one section further right than its
    // number; onHeaderClicked subtracts the 1 again.
    m_table->horizontalHeader()->setSortIndicator(
        int(column) + 1,
        direction == SortDirection::ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    applyColumnWidths();
}

void FileList::sortBy(SortColumn column)
{
    SortDirection direction = SortDirection::ascending;
    // A second click on the same column flips the direction, while another column starts
    // ascending.
    if (column == m_model->sortColumn())
        direction = m_model->sortDirection() == SortDirection::ascending
                        ? SortDirection::descending
                        : SortDirection::ascending;
    m_model->setSort(column, direction);
    m_table->horizontalHeader()->setSortIndicator(
        int(column) + 1,
        direction == SortDirection::ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    Q_EMIT sortChanged(column, direction);
}

void FileList::onHeaderClicked(int section)
{
    if (section >= FileListModel::NameColumn && section < FileListModel::ColumnCount)
        sortBy(SortColumn(section - 1));
    else // the thumbnail column has no sort; keep the indicator where it was
        m_table->horizontalHeader()->setSortIndicator(
            int(m_model->sortColumn()) + 1, m_model->sortDirection() == SortDirection::ascending
                                                 ? Qt::AscendingOrder
                                                 : Qt::DescendingOrder);
}

void FileList::onRowClicked(int row, Qt::KeyboardModifiers modifiers)
{
    const QStringList next = FileSelection::afterClick(
        m_model->selectedPaths(), m_model->sortedPaths(), m_anchor, row,
        modifiers & Qt::ControlModifier, modifiers & Qt::ShiftModifier);
    // Moved only after afterClick has used the old anchor. Every click moves it, with Shift or
    // Control too, unlike the keys in moveCursorTo.
    m_anchor = row;
    m_cursorPath = m_model->sortedItems()[row].path();
    showCursor();
    Q_EMIT selectionChanged(next);
}

void FileList::onSectionResized(int section, int, int newSize)
{
    // Widths set by applyColumnWidths also arrive here as resizes; the flag keeps them from being
    // taken for a drag by the user.
    if (m_applyingWidths || section != FileListModel::NameColumn)
        return;
    // The clamped width is remembered until restart, and applying it at once refits the columns
    // around it.
    m_nameColumnWidth = HomeLayout::clampNameWidth(newSize, m_table->viewport()->width(), m_scale);
    applyColumnWidths();
}

void FileList::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyColumnWidths();
}

bool FileList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_table->viewport() && event->type() == QEvent::Resize)
        applyColumnWidths();
    else if (watched == m_table && event->type() == QEvent::FontChange)
        applyColumnWidths();
    return QWidget::eventFilter(watched, event);
}

void FileList::applyColumnWidths()
{
    // Setting a width can resize the viewport and lead back here through the event filter; the
    // flag ends that loop.
    if (m_applyingWidths)
        return;
    m_applyingWidths = true;
    const HomeLayout::Columns c =
        HomeLayout::columns(m_table->viewport()->width(), m_scale, m_nameColumnWidth,
                            dateCellWidth(), typeCellWidth());
    m_table->setColumnWidth(FileListModel::ThumbnailColumn, c.thumbnail);
    m_table->setColumnWidth(FileListModel::NameColumn, c.name);
    m_table->setColumnWidth(FileListModel::CreatedColumn, c.date);
    m_table->setColumnWidth(FileListModel::ModifiedColumn, c.date);
    m_table->setColumnWidth(FileListModel::TypeColumn, c.type);
    m_table->setColumnWidth(FileListModel::SizeColumn, c.size);
    m_applyingWidths = false;
}

// Wide enough for any date: every digit of a sample drawn as the widest digit.
int FileList::dateCellWidth() const
{
    const QFontMetrics metrics(FileRowDelegate::smallFont(m_table->font()));
    QChar widest = QLatin1Char('0');
    for (char digit = '1'; digit <= '9'; ++digit) {
        // Digits can differ in width in a proportional font. Measuring with the widest one keeps
        // the column steady whichever dates are listed.
        if (metrics.horizontalAdvance(QLatin1Char(digit)) > metrics.horizontalAdvance(widest))
            widest = QLatin1Char(digit);
    }
    QString sample = FileListModel::formatDate(QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    for (QChar &c : sample) {
        if (c.isDigit())
            c = widest;
    }
    return FileRowDelegate::cellWidthFor(m_table->font(), sample);
}

// Wide enough for the longest type label shown ("JPEG Image", "PDF Document").
int FileList::typeCellWidth() const
{
    // The set has each label measured once, however many files share it. An empty list gives a
    // width of 0.
    QSet<QString> types;
    for (const FileItem &item : m_model->sortedItems())
        types.insert(FileTypeText::shown(item.type()));
    int widest = 0;
    for (const QString &type : std::as_const(types))
        widest = std::max(widest, FileRowDelegate::cellWidthFor(m_table->font(), type));
    return widest;
}

void FileList::startDrag(int row, const QPoint &grab)
{
    if (row >= m_model->sortedItems().size())
        return;
    const QStringList paths =
        FileListDrops::dragPaths(m_model->sortedItems()[row].path(), m_model->selectedPaths());
    // The drag takes ownership of the mime data, and Qt deletes the drag object itself once it is
    // over.
    auto *drag = new QDrag(this);
    drag->setMimeData(FilePathsMime::encode(paths));
    drag->setPixmap(FileDragFeedback(int(paths.size())).pixmap(devicePixelRatioF()));
    // The chip is smaller than a row, so the grab point is capped to keep it by the pointer: a
    // grab at (300, 10) becomes (40, 10).
    drag->setHotSpot(QPoint(std::min(grab.x(), 40), std::min(grab.y(), 20)));
    drag->exec(Qt::CopyAction);
}

FileListModel::DropHover FileList::dropHover(int row, const QMimeData *mime) const
{
    // Outside the listed rows there is nothing to drop on; drop relies on this answer as well.
    if (row < 0 || row >= m_model->sortedItems().size())
        return FileListModel::NoHover;
    return FileListDrops::hover(mime, m_model->sortedItems()[row].path(), m_fileDropEnabled);
}

void FileList::drop(int row, const QMimeData *mime)
{
    const QList<FileItem> &items = m_model->sortedItems();
    const QString rowPath = row >= 0 && row < items.size() ? items[row].path() : QString();
    const QStringList bucketPaths = FileListDrops::bucketPaths(rowPath, m_model->selectedPaths());
    // Asking dropHover again makes the drop follow the same decision as the hover. A row outside
    // the list gives NoHover, so the empty rowPath is not sent on.
    switch (dropHover(row, mime)) {
    case FileListModel::FileHover:
        Q_EMIT fileDateDropped(FilePathsMime::decode(mime).first(), rowPath);
        break;
    case FileListModel::LocationBucketHover:
        // A payload that does not decode to a bucket ends the drop without a signal.
        if (const std::optional<LocationBucket> bucket = LocationBucketMime::decode(mime))
            Q_EMIT locationBucketDropped(*bucket, bucketPaths);
        break;
    case FileListModel::DateBucketHover:
        if (const std::optional<DateBucket> bucket = DateBucketMime::decode(mime))
            Q_EMIT dateBucketDropped(*bucket, bucketPaths);
        break;
    default:
        break;
    }
}

} // namespace tarvik
