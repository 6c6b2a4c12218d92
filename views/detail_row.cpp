/*
 * Lays out a fixed-width name, a stretching value and a warning icon in one row. The icon is
 * painted once in the constructor and starts hidden; setValue then changes the text and decides
 * whether the icon shows.
 */
#include "views/detail_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace tarvik {

namespace {

constexpr int labelWidth = 100;

// Draws an orange triangle with a white exclamation mark, scaled to side. For 14 the tip is at (7,
// 1), the base lies at y = 13, and the mark is a stroke from y = 5.32 to 9.52 with a dot at 11.48.
QPixmap warningPixmap(int side)
{
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xff, 0x98, 0x00));
    const QPolygonF triangle{QPointF(side / 2.0, 1), QPointF(side - 1, side - 1),
                             QPointF(1, side - 1)};
    painter.drawPolygon(triangle);
    // The pen is an eighth of the side, 1.75 for 14, but never thinner than 1.5, the floor that
    // applies below side 12.
    painter.setPen(QPen(Qt::white, std::max(1.5, side / 8.0)));
    painter.drawLine(QPointF(side / 2.0, side * 0.38), QPointF(side / 2.0, side * 0.68));
    painter.drawPoint(QPointF(side / 2.0, side * 0.82));
    return pixmap;
}

} // namespace

DetailRow::DetailRow(const QString &label, QWidget *parent)
    : QWidget(parent), m_name(new QLabel(label, this)), m_value(new QLabel(this)),
      m_warning(new QLabel(this))
{
    m_name->setFixedWidth(labelWidth);
    m_name->setStyleSheet(QStringLiteral("color: grey;"));
    m_name->setBuddy(m_value);
    m_value->setAccessibleDescription(label);
    m_value->setWordWrap(true);
    // Plain text keeps a value with angle brackets from being rendered as markup.
    m_value->setTextFormat(Qt::PlainText);
    m_value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_warning->setPixmap(warningPixmap(14));
    m_warning->hide();

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_name, 0, Qt::AlignTop);
    layout->addWidget(m_value, 1);
    layout->addWidget(m_warning, 0, Qt::AlignTop);
}

void DetailRow::setValue(const QString &value, const QString &warning)
{
    m_value->setText(value);
    // The icon carries no text, so the warning is given as tooltip and as accessible name.
    m_warning->setToolTip(warning);
    m_warning->setAccessibleName(warning);
    m_warning->setVisible(!warning.isEmpty());
}

QString DetailRow::label() const
{
    return m_name->text();
}

} // namespace tarvik
