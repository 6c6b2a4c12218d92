#include "views/date_bucket_panel.h"

#include "views/bucket_tile.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The "+" inside the entry field's right end.
QIcon plusIcon(const QColor &colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QPen(colour, 2));
    p.drawLine(8, 3, 8, 13);
    p.drawLine(3, 8, 13, 8);
    return QIcon(pixmap);
}

} // namespace

DateBucketPanel::DateBucketPanel(QWidget *parent) : QWidget(parent)
{
    setAccessibleName(tr("Date Buckets"));

    auto *icon = new QLabel(this);
    icon->setPixmap(BucketTile::calendarIcon(palette().color(QPalette::WindowText), 18,
                                             devicePixelRatioF()));
    auto *title = new QLabel(tr("Date Buckets"), this);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    title->setFont(titleFont);

    m_sort = new QToolButton(this);
    m_sort->setAutoRaise(true);
    connect(m_sort, &QToolButton::clicked, this, &DateBucketPanel::toggleSortRequested);

    m_decade = new QToolButton(this);
    m_decade->setAutoRaise(true);
    m_decade->setText(QStringLiteral("+"));
    m_decade->setToolTip(tr("Add decade"));
    m_decade->setAccessibleName(tr("Add decade"));
    m_decade->setPopupMode(QToolButton::InstantPopup);
    m_decadeMenu = new QMenu(m_decade);
    for (int year = firstDecade; year <= lastDecade; year += 10) {
        QAction *entry = m_decadeMenu->addAction(QString::number(year) + QStringLiteral("s"));
        connect(entry, &QAction::triggered, this, [this, year] { addDecade(year); });
    }
    m_decade->setMenu(m_decadeMenu);

    auto *header = new QHBoxLayout;
    header->addWidget(icon);
    header->addWidget(title, 1);
    header->addWidget(m_sort);
    header->addWidget(m_decade);

    m_field = new QLineEdit(this);
    m_field->setPlaceholderText(tr("YYYY or YYYY-MM-DD"));
    m_field->setAccessibleName(tr("New date bucket"));
    QAction *add = m_field->addAction(plusIcon(palette().color(QPalette::WindowText)),
                                      QLineEdit::TrailingPosition);
    add->setText(tr("Add bucket")); // the name its icon button is heard by
    add->setToolTip(tr("Add bucket"));
    connect(add, &QAction::triggered, this, &DateBucketPanel::addTypedBucket);
    connect(m_field, &QLineEdit::returnPressed, this, &DateBucketPanel::addTypedBucket);

    m_error = new QLabel(this);
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: #d32f2f;"));
    m_error->hide();

    m_list = new QWidget;
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(6);
    m_empty = new QLabel(tr("No buckets yet"), this);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setForegroundRole(QPalette::PlaceholderText);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_list);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addLayout(header);
    layout->addWidget(m_field);
    layout->addWidget(m_error);
    layout->addWidget(m_empty, 1);
    layout->addWidget(m_scroll, 1);

    setSortAscending(true);
    rebuildTiles();
}

void DateBucketPanel::setBuckets(const QList<DateBucket> &buckets)
{
    if (buckets == m_buckets)
        return;
    m_buckets = buckets;
    rebuildTiles();
}

void DateBucketPanel::setSortAscending(bool ascending)
{
    m_sort->setArrowType(ascending ? Qt::UpArrow : Qt::DownArrow);
    const QString sorted = ascending ? tr("Sorted ascending")
                                     : tr("Sorted descending");
    m_sort->setToolTip(sorted);
    m_sort->setAccessibleName(sorted);
}

void DateBucketPanel::addTypedBucket()
{
    const std::optional<DateBucket> bucket = DateBucket::tryParse(m_field->text());
    if (!bucket) {
        setError(tr("Use YYYY, YYYY-MM, or YYYY-MM-DD"));
        return;
    }
    if (m_buckets.contains(*bucket)) {
        setError(tr("Bucket already exists"));
        return;
    }
    setError({});
    m_field->clear();
    Q_EMIT addBucketRequested(*bucket);
}

void DateBucketPanel::addDecade(int firstYear)
{
    // Taken before the first add: the list handed back after each add changes
    // nothing about which years of this decade were already there.
    const QList<DateBucket> existing = m_buckets;
    for (int year = firstYear; year < firstYear + 10; ++year) {
        const DateBucket bucket(year);
        if (!existing.contains(bucket))
            Q_EMIT addBucketRequested(bucket);
    }
}

QString DateBucketPanel::errorText() const
{
    return m_error->isHidden() ? QString() : m_error->text();
}

void DateBucketPanel::setError(const QString &text)
{
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

void DateBucketPanel::rebuildTiles()
{
    // Later, not now: a tile's own close button may be what asked for this rebuild.
    for (BucketTile *tile : std::as_const(m_tiles)) {
        tile->hide();
        tile->deleteLater();
    }
    m_tiles.clear();
    while (QLayoutItem *item = m_listLayout->takeAt(0))
        delete item;
    for (const DateBucket &bucket : std::as_const(m_buckets)) {
        auto *tile = new BucketTile(bucket, m_list);
        connect(tile, &BucketTile::removeClicked, this, &DateBucketPanel::removeBucketRequested);
        connect(tile, &BucketTile::filesDropped, this, &DateBucketPanel::filesDropped);
        m_listLayout->addWidget(tile);
        m_tiles.append(tile);
    }
    m_listLayout->addStretch(1);
    const bool empty = m_buckets.isEmpty();
    m_empty->setVisible(empty);
    m_scroll->setVisible(!empty);
}
