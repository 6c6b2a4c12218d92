#include "views/file_list.h"

#include "views/date_bucket_mime.h"
#include "views/file_drag_feedback.h"
#include "views/file_paths_mime.h"
#include "views/file_row_delegate.h"
#include "views/file_selection.h"
#include "views/file_table_view.h"
#include "views/home_layout.h"
#include "views/location_bucket_mime.h"

#include <QDrag>
#include <QEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QVBoxLayout>

FileList::FileList(QWidget *parent) : QWidget(parent)
{
    m_model = new FileListModel(this);
    m_table = new FileTableView(this);
    m_table->setModel(m_model);
    m_table->setItemDelegate(new FileRowDelegate(m_table));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_table);
    m_table->viewport()->installEventFilter(this);
    m_table->installEventFilter(this); // a new font measures the dates anew

    QHeaderView *header = m_table->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setHighlightSections(false);
    header->setMinimumSectionSize(0);
    header->setTextElideMode(Qt::ElideRight);
    header->setAccessibleName(tr("Columns"));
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

    restart(SortColumn::name, SortDirection::ascending);
    setThumbnailScale(1);
}

void FileList::setFiles(const QList<FileItem> &files)
{
    m_model->setFiles(files);
}

void FileList::setSelectedPaths(const QStringList &paths)
{
    m_model->setSelectedPaths(paths);
}

void FileList::setThumbnailScale(int scale)
{
    m_scale = std::clamp(scale, 1, 4);
    const int edge = HomeLayout::thumbnailSize(m_scale);
    m_model->setThumbnailSize(edge);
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
    m_model->setSort(column, direction);
    m_table->horizontalHeader()->setSortIndicator(
        int(column) + 1,
        direction == SortDirection::ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    applyColumnWidths();
}

void FileList::sortBy(SortColumn column)
{
    SortDirection direction = SortDirection::ascending;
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
    m_anchor = row;
    Q_EMIT selectionChanged(next);
}

void FileList::onSectionResized(int section, int, int newSize)
{
    if (m_applyingWidths || section != FileListModel::NameColumn)
        return;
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
    if (m_applyingWidths)
        return;
    m_applyingWidths = true;
    const HomeLayout::Columns c = HomeLayout::columns(
        m_table->viewport()->width(), m_scale, m_nameColumnWidth, dateCellWidth());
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

QStringList FileList::dragPathsFor(int row) const
{
    const QString path = m_model->sortedItems()[row].path();
    const QStringList &selected = m_model->selectedPaths();
    if (selected.size() > 1 && selected.contains(path))
        return selected;
    return {path};
}

QStringList FileList::bucketPathsFor(int row) const
{
    const QString path = m_model->sortedItems()[row].path();
    const QStringList &selected = m_model->selectedPaths();
    if (selected.contains(path))
        return selected;
    return {path};
}

void FileList::startDrag(int row, const QPoint &grab)
{
    if (row >= m_model->sortedItems().size())
        return;
    const QStringList paths = dragPathsFor(row);
    auto *drag = new QDrag(this);
    drag->setMimeData(FilePathsMime::encode(paths));
    drag->setPixmap(FileDragFeedback(int(paths.size())).pixmap(devicePixelRatioF()));
    drag->setHotSpot(QPoint(std::min(grab.x(), 40), std::min(grab.y(), 20)));
    drag->exec(Qt::CopyAction);
}

// A drag of rows wins over a bucket when a payload somehow carries both.
FileListModel::DropHover FileList::dropHover(int row, const QMimeData *mime) const
{
    if (row < 0 || row >= m_model->sortedItems().size())
        return FileListModel::NoHover;
    const QStringList paths = FilePathsMime::decode(mime);
    if (!paths.isEmpty()) {
        if (!m_fileDropEnabled)
            return FileListModel::NoHover;
        if (paths.size() == 1 && paths.first() == m_model->sortedItems()[row].path())
            return FileListModel::NoHover; // a file onto itself
        return FileListModel::FileHover;
    }
    if (LocationBucketMime::decode(mime))
        return FileListModel::LocationBucketHover;
    if (DateBucketMime::decode(mime))
        return FileListModel::DateBucketHover;
    return FileListModel::NoHover;
}

void FileList::drop(int row, const QMimeData *mime)
{
    switch (dropHover(row, mime)) {
    case FileListModel::FileHover:
        Q_EMIT fileDateDropped(FilePathsMime::decode(mime).first(),
                               m_model->sortedItems()[row].path());
        break;
    case FileListModel::LocationBucketHover:
        if (const std::optional<LocationBucket> bucket = LocationBucketMime::decode(mime))
            Q_EMIT locationBucketDropped(*bucket, bucketPathsFor(row));
        break;
    case FileListModel::DateBucketHover:
        if (const std::optional<DateBucket> bucket = DateBucketMime::decode(mime))
            Q_EMIT dateBucketDropped(*bucket, bucketPathsFor(row));
        break;
    default:
        break;
    }
}
