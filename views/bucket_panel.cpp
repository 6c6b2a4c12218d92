#include "views/bucket_panel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarvik {

BucketPanel::BucketPanel(const QString &title, const QString &kind, QWidget *parent)
    : QWidget(parent), m_kind(kind)
{
    setAccessibleName(title);

    auto *headerRow = new QWidget(this);
    m_icon = new QLabel(headerRow);
    auto *titleLabel = new QLabel(title, headerRow);
    QFont titleFont = titleLabel->font();
    titleFont.setBold(true);
    titleLabel->setFont(titleFont);
    m_sort = new QToolButton(headerRow);
    m_sort->setAutoRaise(true);
    connect(m_sort, &QToolButton::clicked, this, &BucketPanel::toggleSortRequested);
    m_header = new QHBoxLayout(headerRow);
    m_header->setContentsMargins(0, 0, 0, 0);
    m_header->addWidget(m_icon);
    m_header->addWidget(titleLabel, 1);
    m_header->addWidget(m_sort);

    m_error = new QLabel(this);
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: #d32f2f;"));
    m_error->hide();

    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(8, 8, 8, 8);
    m_column->addWidget(headerRow);
    setSortAscending(true);
}

void BucketPanel::setHeaderIcon(const QPixmap &icon)
{
    m_icon->setPixmap(icon);
}

void BucketPanel::addTileList(const QString &emptyText)
{
    m_list = new QWidget;
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(6);
    m_empty = new QLabel(emptyText, this);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setForegroundRole(QPalette::PlaceholderText);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_list);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_column->addWidget(m_empty, 1);
    m_column->addWidget(m_scroll, 1);
    showTiles({});
}

void BucketPanel::setSortAscending(bool ascending)
{
    m_sort->setArrowType(ascending ? Qt::UpArrow : Qt::DownArrow);
    m_sort->setToolTip(ascending ? tr("Sorted ascending") : tr("Sorted descending"));
    m_sort->setAccessibleName(ascending ? tr("%1 sorted ascending").arg(m_kind)
                                        : tr("%1 sorted descending").arg(m_kind));
}

void BucketPanel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyIcons();
}

QString BucketPanel::errorText() const
{
    return m_error->isHidden() ? QString() : m_error->text();
}

void BucketPanel::setError(const QString &text)
{
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

void BucketPanel::showTiles(const QList<DraggableTile *> &tiles)
{
    // Later, not now: a tile's own remove button may be what asked for this.
    for (DraggableTile *tile : std::as_const(m_shown)) {
        tile->hide();
        tile->deleteLater();
    }
    while (QLayoutItem *item = m_listLayout->takeAt(0))
        delete item;
    m_shown = tiles;
    for (DraggableTile *tile : tiles)
        m_listLayout->addWidget(tile);
    m_listLayout->addStretch(1);
    m_empty->setVisible(tiles.isEmpty());
    m_scroll->setVisible(!tiles.isEmpty());
}

QIcon BucketPanel::plusIcon(const QColor &colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QPen(colour, 2));
    p.drawLine(8, 3, 8, 13);
    p.drawLine(3, 8, 13, 8);
    return QIcon(pixmap);
}

} // namespace tarvik
