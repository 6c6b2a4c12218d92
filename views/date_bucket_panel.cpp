/*
 * Turns typed text and decade picks into requests for new date buckets, and shows the current list
 * as tiles. A request leaves through addBucketRequested without touching m_buckets; a tile appears
 * only once setBuckets brings in a changed list. The same m_buckets copy serves to refuse
 * duplicates, so it has to be kept current by whoever answers the requests.
 */
#include "views/date_bucket_panel.h"

#include "views/bucket_tile.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarvik {

DateBucketPanel::DateBucketPanel(QWidget *parent)
    : BucketPanel(tr("Date Buckets"), tr("Date buckets"), parent)
{

    m_decade = new QToolButton(this);
    m_decade->setAutoRaise(true);
    m_decade->setText(tr("+"));
    m_decade->setToolTip(tr("Add decade"));
    m_decade->setAccessibleName(tr("Add decade"));
    m_decade->setPopupMode(QToolButton::InstantPopup);
    m_decadeMenu = new QMenu(m_decade);
    // Runs from 1950 to 2020 in steps of ten, both ends included, which gives eight entries from
    // "1950s" to "2020s". The lambda takes year by value because it runs long after the loop has
    // ended.
    for (int year = firstDecade; year <= lastDecade; year += 10) {
        QAction *entry = m_decadeMenu->addAction(QString::number(year) + QStringLiteral("s"));
        connect(entry, &QAction::triggered, this, [this, year] { addDecade(year); });
    }
    m_decade->setMenu(m_decadeMenu);
    header()->addWidget(m_decade);

    m_field = new QLineEdit(this);
    m_field->setPlaceholderText(tr("YYYY, YYYY-MM, or YYYY-MM-DD"));
    m_field->setAccessibleName(tr("New date bucket"));
    m_add = m_field->addAction(QIcon(), QLineEdit::TrailingPosition);
    QAction *add = m_add;
    add->setText(tr("Add bucket")); // the name its icon button is heard by
    add->setToolTip(tr("Add bucket"));
    connect(add, &QAction::triggered, this, &DateBucketPanel::addTypedBucket);
    connect(m_field, &QLineEdit::returnPressed, this, &DateBucketPanel::addTypedBucket);

    column()->addWidget(m_field);
    column()->addWidget(errorLabel());
    addTileList(tr("No buckets yet"));
    // Comes last because it needs the add action made above.
    applyIcons();
}

void DateBucketPanel::applyIcons()
{
    if (!m_add)
        return; // a palette change while the panel is being built
    const QColor text = palette().color(QPalette::WindowText);
    setHeaderIcon(BucketTile::calendarIcon(text, 18, devicePixelRatioF()));
    m_add->setIcon(plusIcon(text));
}

void DateBucketPanel::setBuckets(const QList<DateBucket> &buckets)
{
    // An unchanged list keeps the present tiles instead of building them again.
    if (buckets == m_buckets)
        return;
    m_buckets = buckets;
    rebuildTiles();
}

void DateBucketPanel::addTypedBucket()
{
    const std::optional<DateBucket> bucket = DateBucket::tryParse(m_field->text());
    if (!bucket) {
        setError(tr("Use YYYY, YYYY-MM, or YYYY-MM-DD"));
        return;
    }
    // On either error the typed text stays in the field, so it can be corrected.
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
    // With only the year 1994 present, addDecade(1990) emits nine requests, 1990 to 1999 without
    // 1994.
    for (int year = firstYear; year < firstYear + 10; ++year) {
        const DateBucket bucket(year);
        if (!existing.contains(bucket))
            Q_EMIT addBucketRequested(bucket);
    }
}

void DateBucketPanel::rebuildTiles()
{
    m_tiles = makeTiles<BucketTile>(this, m_buckets, &DateBucketPanel::removeBucketRequested,
                                    &DateBucketPanel::filesDropped);
}

} // namespace tarvik
