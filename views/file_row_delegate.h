#pragma once

#include <QStyledItemDelegate>

namespace tarvik {

// Paints one cell of a file row from the model's roles alone: thumbnail or icon,
// name with the date-discrepancy warning, dates, type and size, the selection
// tint and the drop highlight.
class FileRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The type of the date, type and size columns, from the view's font.
    static QFont smallFont(const QFont &viewFont);
    // The width a cell of those columns needs to show `text` whole, padding included.
    static int cellWidthFor(const QFont &viewFont, const QString &text);

    // Colours shared with the drag images.
    static QColor fileDropColour();          // orange
    static QColor locationBucketDropColour(); // deep orange
    static QColor dateBucketDropColour();     // teal

private:
    void paintCursor(QPainter *painter, const QStyleOptionViewItem &option,
                     const QModelIndex &index) const;
    void paintThumbnail(QPainter *painter, const QRect &rect, const QModelIndex &index) const;
    void paintName(QPainter *painter, const QStyleOptionViewItem &option, const QRect &rect,
                   const QModelIndex &index) const;
};

} // namespace tarvik
