/*
 * Turns the mouse, key and drag events of a table into row signals and calls to the functions its
 * owner sets. Press, move and release share m_pressedRow: a left press stores the row, a move that
 * goes far enough uses it up, and a release clears it. While a drag is over the table,
 * dropHoverFor is asked at each move and its answer goes to the model as the highlight; the drop
 * asks once more before dropOnRow runs.
 */
#include "views/file_table_view.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>

namespace tarvik {

FileTableView::FileTableView(QWidget *parent) : QTableView(parent)
{
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::StrongFocus);
    setTabKeyNavigation(false); // Tab goes on to the next control, not the next cell
    setShowGrid(false);
    setWordWrap(false);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setAccessibleName(tr("Files"));
}

FileListModel *FileTableView::fileModel() const
{
    // Null when no model is set or it is of another type, so callers test the result.
    return qobject_cast<FileListModel *>(model());
}

bool FileTableView::event(QEvent *event)
{
    // The list's own keys (Delete, Ctrl+A, Backspace...) win over any window shortcut
    // while it has the focus.
    if (event->type() == QEvent::ShortcutOverride && takesKey
        && takesKey(*static_cast<QKeyEvent *>(event))) {
        // Accepting the override makes Qt send the key as an ordinary press, which reaches
        // keyHandler through keyPressEvent. The two functions must agree on their keys: one that
        // only takesKey claims is withheld from the shortcuts and then not handled here.
        event->accept();
        return true;
    }
    return QTableView::event(event);
}

void FileTableView::keyPressEvent(QKeyEvent *event)
{
    if (keyHandler && keyHandler(event)) {
        event->accept();
        return;
    }
    // Not the table's own cell navigation or copying: the list keeps its cursor by row.
    event->ignore();
}

// The cursor's frame shows only while the list has the focus.
void FileTableView::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    viewport()->update();
}

void FileTableView::focusOutEvent(QFocusEvent *event)
{
    QTableView::focusOutEvent(event);
    viewport()->update();
}

void FileTableView::paintEvent(QPaintEvent *event)
{
    if (model() && model()->rowCount() == 0) {
        QPainter painter(viewport());
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(viewport()->rect(), Qt::AlignCenter, tr("No files"));
        return;
    }
    QTableView::paintEvent(event);
}

void FileTableView::mousePressEvent(QMouseEvent *event)
{
    const int row = rowAt(event->position().toPoint().y());
    // Reset first, so that a press on empty space or with another button leaves no earlier row
    // ready to drag.
    m_pressedRow = -1;
    setFocus(Qt::MouseFocusReason);
    if (row < 0)
        return;
    if (event->button() == Qt::LeftButton) {
        m_pressedRow = row;
        m_pressPos = event->position().toPoint();
        Q_EMIT rowClicked(row, event->modifiers());
    } else if (event->button() == Qt::RightButton) {
        Q_EMIT rowContextMenu(row, event->globalPosition().toPoint());
    }
}

void FileTableView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressedRow < 0 || !(event->buttons() & Qt::LeftButton))
        return;
    // Both axes are added up: with a start distance of 10, moving 6 across and 4 down is enough.
    if ((event->position().toPoint() - m_pressPos).manhattanLength()
        < QApplication::startDragDistance())
        return;
    const int row = m_pressedRow;
    // Cleared before the signal, so one press asks for at most one drag, even if the release never
    // arrives here.
    m_pressedRow = -1;
    if (model()->index(row, 0).data(FileListModel::IsDirectoryRole).toBool())
        return; // folders are not dragged
    // The press is in viewport coordinates, so the row's top is taken off: a press at y 130 in a
    // row starting at 120 gives 10.
    const QPoint grab(m_pressPos.x(), m_pressPos.y() - rowViewportPosition(row));
    Q_EMIT dragRequested(row, grab);
}

void FileTableView::mouseReleaseEvent(QMouseEvent *)
{
    m_pressedRow = -1;
}

void FileTableView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const int row = rowAt(event->position().toPoint().y());
    if (row >= 0 && event->button() == Qt::LeftButton)
        Q_EMIT rowDoubleClicked(row);
}

void FileTableView::dragEnterEvent(QDragEnterEvent *event)
{
    // Accepted whatever is carried, because Qt sends move events only after an accepted enter; the
    // decision by row falls there.
    event->setAccepted(dropHoverFor != nullptr);
}

void FileTableView::dragMoveEvent(QDragMoveEvent *event)
{
    const int row = rowAt(event->position().toPoint().y());
    const FileListModel::DropHover hover =
        row >= 0 && dropHoverFor ? dropHoverFor(row, event->mimeData())
                                 : FileListModel::NoHover;
    if (FileListModel *m = fileModel())
        m->setDropHover(row, hover);
    if (hover == FileListModel::NoHover) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void FileTableView::dragLeaveEvent(QDragLeaveEvent *)
{
    clearHover();
}

void FileTableView::dropEvent(QDropEvent *event)
{
    const int row = rowAt(event->position().toPoint().y());
    // Qt sends no leave event after a drop, so the highlight is cleared here, for refused drops
    // too.
    clearHover();
    if (row < 0 || !dropHoverFor || dropHoverFor(row, event->mimeData()) == FileListModel::NoHover) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The mime data belongs to the drag, so the function must read what it needs before it
    // returns.
    if (dropOnRow)
        dropOnRow(row, event->mimeData());
}

void FileTableView::clearHover()
{
    if (FileListModel *m = fileModel())
        m->setDropHover(-1, FileListModel::NoHover);
}

} // namespace tarvik
