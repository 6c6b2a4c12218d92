#pragma once

#include "views/file_list_model.h"

#include <QPoint>
#include <QTableView>

#include <functional>

class QMimeData;

namespace tarvik {

// The table of the file list. It keeps no selection of its own: clicks, double
// clicks, context clicks, drag starts and drops are handed on as row numbers in
// the sorted order.
class FileTableView : public QTableView
{
    Q_OBJECT
public:
    explicit FileTableView(QWidget *parent = nullptr);

    // Which highlight a drag over `row` gets; NoHover refuses it.
    std::function<FileListModel::DropHover(int row, const QMimeData *)> dropHoverFor;
    std::function<void(int row, const QMimeData *)> dropOnRow;
    // Answers a key press; false hands the key on (to the window's shortcuts).
    std::function<bool(QKeyEvent *)> keyHandler;
    // Whether keyHandler takes this key, asked before the window's shortcuts see it.
    std::function<bool(const QKeyEvent &)> takesKey;

Q_SIGNALS:
    void rowClicked(int row, Qt::KeyboardModifiers modifiers);
    void rowDoubleClicked(int row);
    void rowContextMenu(int row, const QPoint &globalPos);
    // The pointer left the pressed row far enough to start a drag; `grab` is where
    // the row was taken, relative to its top-left corner.
    void dragRequested(int row, const QPoint &grab);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    FileListModel *fileModel() const;
    void clearHover();

    int m_pressedRow = -1;
    QPoint m_pressPos;
};

} // namespace tarvik
