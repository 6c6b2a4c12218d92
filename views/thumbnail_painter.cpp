#include "views/thumbnail_painter.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QStyle>

namespace {

const QColor blueGrey(0x60, 0x7d, 0x8b);
const QColor grey(0x9e, 0x9e, 0x9e);

QIcon iconFor(const FileItem &item)
{
    QStyle *style = QApplication::style();
    if (item.isDirectory())
        return QIcon::fromTheme(QStringLiteral("folder"), style->standardIcon(QStyle::SP_DirIcon));
    if (item.isImage()) {
        return QIcon::fromTheme(QStringLiteral("image-x-generic"),
                                style->standardIcon(QStyle::SP_FileIcon));
    }
    return QIcon::fromTheme(QStringLiteral("text-x-generic"),
                            style->standardIcon(QStyle::SP_FileIcon));
}

// The icon's shape filled with one colour, as a monochrome symbol.
QPixmap tinted(const QIcon &icon, int side, qreal ratio, const QColor &colour)
{
    QPixmap pixmap = icon.pixmap(QSize(side, side), ratio);
    QPainter painter(&pixmap);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), colour);
    return pixmap;
}

} // namespace

void ThumbnailPainter::paint(QPainter &painter, const QRect &cell, const FileItem &item,
                             const QImage &thumbnail, int edge)
{
    if (!thumbnail.isNull()) {
        const QSize size(edge, edge);
        painter.drawImage(QRect(cell.center() - QPoint(edge / 2, edge / 2), size), thumbnail);
        return;
    }
    const int side = int(edge * 0.85);
    const QPixmap icon = tinted(iconFor(item), side, painter.device()->devicePixelRatioF(),
                                item.isDirectory() ? blueGrey : grey);
    painter.drawPixmap(QRect(cell.center() - QPoint(side / 2, side / 2), QSize(side, side)), icon);
}
