/*
 * Paints the list cell by cell from the model's roles: first the selection tint, then the drop
 * highlight, the keyboard frame and finally the column's content. Shapes that span a row are put
 * together from pieces, with each cell drawing its top and bottom and the outer columns adding the
 * ends. The selection comes from SelectedRole and not from the view's own state.
 */
#include "views/file_row_delegate.h"

#include "views/file_list_model.h"
#include "views/row_icons.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QPainterPath>

namespace tarvik {

QColor FileRowDelegate::fileDropColour() { return QColor(0xFF, 0x98, 0x00); }
QColor FileRowDelegate::locationBucketDropColour() { return QColor(0xFF, 0x57, 0x22); }
QColor FileRowDelegate::dateBucketDropColour() { return QColor(0x00, 0x96, 0x88); }

namespace {

// Shared by paint(), which insets the text by it, and cellWidthFor(), which adds it back; the two
// have to agree or fitted columns start to elide.
constexpr int cellPadding = 6;
const QColor amber(0xFF, 0x8F, 0x00);

} // namespace

QFont FileRowDelegate::smallFont(const QFont &viewFont)
{
    QFont font = viewFont;
    font.setPixelSize(12);
    return font;
}

// The column width at which paint() shows the text uncut, so it must use the same font as the
// default branch there. A text 100 pixels wide needs 100 + 12 + 1 = 113, which leaves 101 inside
// the padding.
int FileRowDelegate::cellWidthFor(const QFont &viewFont, const QString &text)
{
    // One pixel more than measured: eliding compares against a width that rounds.
    return QFontMetrics(smallFont(viewFont)).horizontalAdvance(text) + 2 * cellPadding + 1;
}

QSize FileRowDelegate::sizeHint(const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    const int edge = index.data(FileListModel::ThumbnailSizeRole).toInt();
    // Four pixels of air above and below the thumbnail, with a floor for small sizes: an edge of
    // 28 gives 36, an edge of 10 gives 24.
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), std::max(edge + 8, 24));
}

void FileRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const
{
    // The view uses one painter for many cells, so the pen, font and render hints set below must
    // not leak into the next one.
    painter->save();
    const QRect rect = option.rect;
    if (index.data(FileListModel::SelectedRole).toBool()) {
        QColor tint = option.palette.color(QPalette::Highlight);
        tint.setAlphaF(0.25);
        painter->fillRect(rect, tint);
    }
    const auto hover = FileListModel::DropHover(index.data(FileListModel::DropHoverRole).toInt());
    if (hover != FileListModel::NoHover) {
        const QColor colour = hover == FileListModel::FileHover ? fileDropColour()
                              : hover == FileListModel::LocationBucketHover
                                  ? locationBucketDropColour()
                                  : dateBucketDropColour();
        // Laid over the selection tint rather than replacing it, so a selected row still looks
        // selected while something hovers over it.
        QColor tint = colour;
        tint.setAlphaF(0.10);
        painter->fillRect(rect, tint);
        painter->setPen(colour);
        // The border spans the whole row: top and bottom on every cell, the ends on
        // the first and last.
        painter->drawLine(rect.topLeft(), rect.topRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        if (index.column() == 0)
            painter->drawLine(rect.topLeft(), rect.bottomLeft());
        if (index.column() == FileListModel::ColumnCount - 1)
            painter->drawLine(rect.topRight(), rect.bottomRight());
    }

    // Comes after both tints, which would otherwise colour the frame.
    paintCursor(painter, option, index);

    const QRect inner = rect.adjusted(cellPadding, 0, -cellPadding, 0);
    QFont font = option.font;
    painter->setPen(option.palette.color(QPalette::Text));
    switch (index.column()) {
    case FileListModel::ThumbnailColumn:
        paintThumbnail(painter, rect, index);
        break;
    case FileListModel::NameColumn:
        paintName(painter, option, inner, index);
        break;
    default: {
        font = smallFont(option.font);
        painter->setFont(font);
        const QString text = index.data().toString();
        const int align = index.data(Qt::TextAlignmentRole).toInt();
        painter->drawText(inner, align,
                          QFontMetrics(font).elidedText(text, Qt::ElideRight, inner.width()));
        break;
    }
    }
    painter->restore();
}

// The keyboard's row: a frame around the whole row while the list has the focus.
void FileRowDelegate::paintCursor(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    // The widget may be missing or not be an item view; without one there is no current row to
    // compare with, so no frame is drawn.
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    if (!view || !view->hasFocus() || view->currentIndex().row() != index.row())
        return;
    // The pen is two pixels wide and straddles its line, so the top, bottom and left lines are
    // moved in by one pixel to stay within the row.
    const QRect rect = option.rect.adjusted(0, 0, 0, -1);
    QPen pen(option.palette.color(QPalette::Highlight));
    pen.setWidth(2);
    painter->setPen(pen);
    painter->drawLine(rect.topLeft() + QPoint(0, 1), rect.topRight() + QPoint(0, 1));
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    if (index.column() == 0)
        painter->drawLine(rect.topLeft() + QPoint(1, 0), rect.bottomLeft() + QPoint(1, 0));
    if (index.column() == FileListModel::ColumnCount - 1)
        painter->drawLine(rect.topRight(), rect.bottomRight());
}

void FileRowDelegate::paintThumbnail(QPainter *painter, const QRect &rect,
                                     const QModelIndex &index) const
{
    const int edge = index.data(FileListModel::ThumbnailSizeRole).toInt();
    const QImage image = index.data(FileListModel::ThumbnailRole).value<QImage>();
    QRect square(0, 0, edge, edge);
    square.moveCenter(rect.center());
    if (!image.isNull()) {
        // "Cover" fit: fill the square, cut the overflow, round the corners.
        const QSize scaled = image.size().scaled(square.size(), Qt::KeepAspectRatioByExpanding);
        // A 200 by 100 image with an edge of 28 is scaled to 56 by 28. Centred on the square, it
        // sticks out by 14 pixels on the left and right, and the clip cuts those off.
        QRect target(QPoint(0, 0), scaled);
        target.moveCenter(square.center());
        QPainterPath clip;
        clip.addRoundedRect(square, 2, 2);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->setClipPath(clip);
        painter->drawImage(target, image);
        painter->setClipping(false);
        return;
    }
    // Reached by folders, which never have a thumbnail, and by files whose image is null; the icon
    // stands in for it.
    const bool isDirectory = index.data(FileListModel::IsDirectoryRole).toBool();
    const RowIcons::Kind kind = isDirectory ? RowIcons::Folder
                                : index.data(FileListModel::IsImageRole).toBool()
                                    ? RowIcons::Image
                                    : RowIcons::Document;
    // Slightly smaller than a thumbnail and rounded down: an edge of 28 gives 23.
    const int iconEdge = int(edge * 0.85);
    QRect iconRect(0, 0, iconEdge, iconEdge);
    iconRect.moveCenter(rect.center());
    RowIcons::paint(painter, iconRect, kind);
}

void FileRowDelegate::paintName(QPainter *painter, const QStyleOptionViewItem &option,
                                const QRect &rect, const QModelIndex &index) const
{
    QFont font = option.font;
    font.setPixelSize(13);
    painter->setFont(font);
    const bool warn = index.data(FileListModel::DiscrepancyRole).toBool();
    // Room for the 4-pixel gap and the 12-pixel icon, plus 2 to spare. It is taken off before
    // eliding, so a long name is cut earlier instead of running under the icon.
    const int warnWidth = warn ? 18 : 0;
    QRect textRect = rect.adjusted(0, 0, -warnWidth, 0);
    const QFontMetrics metrics(font);
    const QString text =
        metrics.elidedText(index.data().toString(), Qt::ElideRight, textRect.width());
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text);
    if (warn) {
        // Measures the text after eliding, so the icon follows what is really drawn and not the
        // full name's length.
        const int used = metrics.horizontalAdvance(text);
        QRect icon(rect.left() + used + 4, 0, 12, 12);
        icon.moveTop(rect.center().y() - 6);
        RowIcons::paintWarning(painter, icon, amber.darker(120));
    }
}

} // namespace tarvik
