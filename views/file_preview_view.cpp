/*
 * Paints either a picture or an icon with a caption, depending on whether the stored image is
 * null. The two show methods switch between these states, update the accessible description and
 * schedule a repaint; paintEvent() then works from the stored fields alone.
 */
#include "views/file_preview_view.h"

#include <QIcon>
#include <QPainter>
#include <QStyle>

namespace tarvik {

namespace {

QIcon iconFor(FilePreviewView::Icon icon, const QStyle *style)
{
    switch (icon) {
    case FilePreviewView::Icon::Folder:
        // The second argument is the fallback for a desktop whose icon theme lacks the name.
        return QIcon::fromTheme(QStringLiteral("folder"), style->standardIcon(QStyle::SP_DirIcon));
    case FilePreviewView::Icon::Image:
        return QIcon::fromTheme(QStringLiteral("image-x-generic"),
                                style->standardIcon(QStyle::SP_FileIcon));
    case FilePreviewView::Icon::File:
        break;
    }
    return QIcon::fromTheme(QStringLiteral("text-x-generic"),
                            style->standardIcon(QStyle::SP_FileIcon));
}

} // namespace

FilePreviewView::FilePreviewView(QWidget *parent) : QWidget(parent)
{
    setAccessibleName(tr("Preview"));
    setMinimumHeight(80);
}

void FilePreviewView::showImage(const QImage &image)
{
    m_image = image;
    m_text.clear();
    setAccessibleDescription(tr("Picture"));
    update();
}

void FilePreviewView::showIcon(Icon icon, const QString &text)
{
    // Clearing the image is what switches painting over to the icon.
    m_image = QImage();
    m_icon = icon;
    m_text = text;
    setAccessibleDescription(text);
    update();
}

void FilePreviewView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_image.isNull()) {
        painter.fillRect(rect(), QColor(0x12, 0x12, 0x12));
        // The picture is scaled up as well as down. A 400 by 200 image in a 300 by 300 widget
        // becomes 300 by 150 and starts at y = 75.
        const QSizeF fitted = m_image.deviceIndependentSize().scaled(
            QSizeF(size()), Qt::KeepAspectRatio);
        const QRectF target(QPointF((width() - fitted.width()) / 2,
                                    (height() - fitted.height()) / 2),
                            fitted);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, m_image);
        return;
    }
    // The icon and its caption are centred as one block with 8 pixels between them. In a widget of
    // 300 by 240 with 16-pixel text, side is 80 and top is (240 - 80 - 16 - 8) / 2 = 68.
    const int side = std::clamp(std::min(width(), height()) / 3, 16, 96);
    const int textHeight = fontMetrics().height();
    const int top = (height() - side - textHeight - 8) / 2;
    iconFor(m_icon, style()).paint(&painter, QRect((width() - side) / 2, top, side, side));
    painter.setPen(palette().color(QPalette::PlaceholderText));
    // Cutting in the middle keeps the start of a file name and its extension readable.
    painter.drawText(QRect(0, top + side + 8, width(), textHeight), Qt::AlignHCenter,
                     fontMetrics().elidedText(m_text, Qt::ElideMiddle, width() - 16));
}

} // namespace tarvik
