/*
 * Paints one image, or a placeholder icon, clipped to a rounded box. setImage() stores the picture
 * and schedules a repaint; paintEvent() works out the scaling from the current widget size, so a
 * resize needs no extra step.
 */
#include "views/picture_box.h"

#include "views/ai_dialog_parts.h"

#include <QPainter>
#include <QPainterPath>

namespace tarvik {

PictureBox::PictureBox(Fit fit, int radius, int iconSize, QWidget *parent)
    : QWidget(parent), m_fit(fit), m_radius(radius), m_iconSize(iconSize)
{
    setAccessibleName(tr("No picture"));
}

void PictureBox::setImage(const QImage &image)
{
    m_image = image;
    setAccessibleName(image.isNull() ? tr("No picture") : tr("Picture"));
    update();
}

void PictureBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    // Set before the ground is filled, so ground and picture both get round corners.
    clip.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    painter.setClipPath(clip);

    const bool photo = m_fit == Fit::Contain;
    painter.fillRect(rect(), photo ? QColor(0x12, 0x12, 0x12) : QColor(0xe0, 0xe0, 0xe0));
    if (m_image.isNull()) {
        const QIcon icon = AiDialogParts::icon(AiDialogParts::Glyph::Image,
                                               QColor(0x9e, 0x9e, 0x9e), m_iconSize);
        const QRect place(rect().center() - QPoint(m_iconSize / 2, m_iconSize / 2),
                          QSize(m_iconSize, m_iconSize));
        icon.paint(&painter, place);
        return;
    }
    const QSizeF picture = m_image.deviceIndependentSize();
    // For a 400x300 picture in a 100x100 box, Contain gives 100x75 with 12.5 above and below, and
    // Cover gives about 133x100 with the sides cut off.
    QSizeF scaled = picture.scaled(size(), photo ? Qt::KeepAspectRatio
                                                 : Qt::KeepAspectRatioByExpanding);
    const QRectF target(QPointF((width() - scaled.width()) / 2, (height() - scaled.height()) / 2),
                        scaled);
    painter.drawImage(target, m_image);
}

} // namespace tarvik
