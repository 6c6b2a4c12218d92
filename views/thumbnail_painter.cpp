/*
 * Paints a decoded picture in the middle of a cell, or a one-colour icon when there is none. The
 * icon comes from the theme, with one of the style's as fallback; it is recoloured and kept in the
 * application-wide pixmap cache, so later rows skip that work.
 */
#include "views/thumbnail_painter.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmapCache>
#include <QStyle>

namespace tarvik {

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

// The icon's shape filled with one colour, as a monochrome symbol. Kept in the
// pixmap cache: every row of a folder paints one of three icons.
QPixmap tinted(const FileItem &item, int side, qreal ratio)
{
    const int kind = item.isDirectory() ? 0 : item.isImage() ? 1 : 2;
    // Side and pixel ratio are in the key so that a denser screen gets its own sharp pixmap
    // instead of a stretched one.
    const QString key = QStringLiteral("tarvik-row-icon-%1-%2-%3").arg(kind).arg(side).arg(ratio);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    pixmap = iconFor(item).pixmap(QSize(side, side), ratio);
    QPainter painter(&pixmap);
    // SourceIn keeps the icon's alpha and replaces its colours, so the fill shows only within the
    // icon's shape.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), item.isDirectory() ? blueGrey : grey);
    painter.end();
    QPixmapCache::insert(key, pixmap);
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
    // Rounded down: an edge of 64 gives 54.4, so the icon is 54 wide.
    const int side = int(edge * 0.85);
    const QPixmap icon = tinted(item, side, painter.device()->devicePixelRatioF());
    painter.drawPixmap(QRect(cell.center() - QPoint(side / 2, side / 2), QSize(side, side)), icon);
}

} // namespace tarvik
