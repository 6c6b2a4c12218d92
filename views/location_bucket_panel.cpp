#include "views/location_bucket_panel.h"

#include "views/location_bucket_tile.h"
#include "views/map_view.h"
#include "views/place_icons.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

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

// One frame of the busy arc that stands in the search button's place.
QIcon spinnerIcon(const QColor &colour, int frame, qreal devicePixelRatio)
{
    QPixmap pixmap(QSize(16, 16) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(2, 2, 12, 12), -frame * 30 * 16, 270 * 16);
    return QIcon(pixmap);
}

// Two or three comma-separated pieces of which the first two read as numbers of
// any size (or as NaN or infinity): the user meant coordinates, not an address.
bool looksLikeCoordinates(const QString &text)
{
    static const QRegularExpression number(QRegularExpression::anchoredPattern(
        QStringLiteral("[+-]?(?:(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?"
                       "|nan|inf|infinity)")),
        QRegularExpression::CaseInsensitiveOption);
    const QStringList pieces = text.split(QLatin1Char(','));
    if (pieces.size() != 2 && pieces.size() != 3)
        return false;
    return number.match(pieces[0].trimmed()).hasMatch()
        && number.match(pieces[1].trimmed()).hasMatch();
}

} // namespace

QString LocationBucketPanel::offGlobeText()
{
    return tr("Latitude must be within ±90 and longitude within ±180");
}

LocationBucketPanel::LocationBucketPanel(QWidget *parent)
    : QWidget(parent), m_spinTimer(new QTimer(this))
{
    setAccessibleName(tr("Location Buckets"));
    m_spinTimer->setInterval(80);
    connect(m_spinTimer, &QTimer::timeout, this, [this] {
        m_searchAction->setIcon(spinnerIcon(palette().color(QPalette::WindowText),
                                            ++m_spinFrame, devicePixelRatioF()));
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(buildHeader());
    buildFields();
    layout->addWidget(m_search);
    layout->addWidget(m_map);
    layout->addWidget(m_position);
    layout->addWidget(m_name);
    layout->addWidget(m_error);
    layout->addWidget(m_fromFile, 0, Qt::AlignLeft);

    m_list = new QWidget;
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(6);
    m_empty = new QLabel(tr("No locations yet"), this);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setForegroundRole(QPalette::PlaceholderText);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_list);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(m_empty, 1);
    layout->addWidget(m_scroll, 1);

    setSortAscending(true);
    setPending(std::nullopt);
    setSelectedFile(std::nullopt, std::nullopt);
    rebuildTiles();
}

QWidget *LocationBucketPanel::buildHeader()
{
    auto *header = new QWidget(this);
    auto *icon = new QLabel(header);
    icon->setPixmap(PlaceIcons::pin(LocationBucketTile::pinColour(), 18, devicePixelRatioF()));
    auto *title = new QLabel(tr("Location Buckets"), header);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    title->setFont(titleFont);
    m_sort = new QToolButton(header);
    m_sort->setAutoRaise(true);
    connect(m_sort, &QToolButton::clicked, this, &LocationBucketPanel::toggleSortRequested);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(icon);
    row->addWidget(title, 1);
    row->addWidget(m_sort);
    return header;
}

void LocationBucketPanel::buildFields()
{
    const QColor text = palette().color(QPalette::WindowText);
    m_search = new QLineEdit(this);
    m_search->setPlaceholderText(tr("Search place or lat, lng"));
    m_search->setAccessibleName(tr("Search place or lat, lng"));
    m_searchAction = m_search->addAction(QIcon(), QLineEdit::TrailingPosition);
    showSearchIcon();
    connect(m_searchAction, &QAction::triggered, this, [this] { search(); });
    connect(m_search, &QLineEdit::returnPressed, this, &LocationBucketPanel::submitSearch);

    m_map = new MapView(this);
    m_map->setFixedHeight(mapHeight);
    m_position = new QLabel(this);
    m_position->setAlignment(Qt::AlignCenter);
    QFont small = m_position->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    m_position->setFont(small);
    m_position->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_name = new QLineEdit(this);
    m_name->setPlaceholderText(tr("Bucket name"));
    m_name->setAccessibleName(tr("Bucket name"));
    m_addAction = m_name->addAction(plusIcon(text), QLineEdit::TrailingPosition);
    m_addAction->setText(tr("Add location bucket")); // heard by this name
    m_addAction->setToolTip(tr("Add location bucket"));
    connect(m_addAction, &QAction::triggered, this, &LocationBucketPanel::addBucket);
    connect(m_name, &QLineEdit::returnPressed, this, &LocationBucketPanel::addBucket);

    m_error = new QLabel(this);
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: #d32f2f;"));
    m_error->hide();

    m_fromFile = new QPushButton(tr("From selected file"), this);
    m_fromFile->setFlat(true);
    m_fromFile->setIcon(QIcon(PlaceIcons::crosshair(text, 16, devicePixelRatioF())));
    connect(m_fromFile, &QPushButton::clicked, this, &LocationBucketPanel::useSelectedFile);
}

// ---------------------------------------------------------------------------
// Inputs

void LocationBucketPanel::setBuckets(const QList<LocationBucket> &buckets)
{
    if (buckets == m_buckets)
        return;
    m_buckets = buckets;
    rebuildTiles();
}

void LocationBucketPanel::setSortAscending(bool ascending)
{
    m_sort->setArrowType(ascending ? Qt::UpArrow : Qt::DownArrow);
    const QString sorted = ascending ? tr("Sorted ascending")
                                     : tr("Sorted descending");
    m_sort->setToolTip(sorted);
    m_sort->setAccessibleName(sorted);
}

void LocationBucketPanel::setSelectedFile(const std::optional<GpsLocation> &gps,
                                          const std::optional<QString> &name)
{
    m_selectedGps = gps;
    m_selectedName = name;
    m_fromFile->setVisible(gps.has_value());
}

// ---------------------------------------------------------------------------
// The user's actions

void LocationBucketPanel::submitSearch()
{
    const QString text = m_search->text();
    if (const std::optional<GpsLocation> typed = GpsLocation::tryParse(text)) {
        setPending(typed);
        setError({});
        return;
    }
    // Numbers off the globe are refused here; as an address they would only be
    // searched for in vain.
    if (looksLikeCoordinates(text)) {
        setError(offGlobeText());
        return;
    }
    search();
}

QCoro::Task<> LocationBucketPanel::search()
{
    const QString address = m_search->text().trimmed();
    if (address.isEmpty() || !m_geocoder)
        co_return;
    const quint64 generation = ++m_searchGeneration;
    setSearching(true);
    setError({});
    QPointer<LocationBucketPanel> self(this);
    QCoro::Task<std::optional<GeocodingResult>> asking = m_geocoder(address);
    const std::optional<GeocodingResult> result = co_await asking;
    // A later search owns the panel's state now.
    if (!self || generation != m_searchGeneration)
        co_return;
    setSearching(false);
    if (!result || !result->location.isOnGlobe()) {
        setError(tr("No results found"));
        co_return;
    }
    setPending(result->location);
    if (m_name->text().isEmpty())
        m_name->setText(result->displayName);
}

void LocationBucketPanel::useSelectedFile()
{
    if (!m_selectedGps || !m_selectedName)
        return;
    if (!m_selectedGps->isOnGlobe()) {
        setError(offGlobeText());
        return;
    }
    setPending(m_selectedGps);
    if (m_name->text().isEmpty())
        m_name->setText(*m_selectedName);
}

void LocationBucketPanel::addBucket()
{
    const QString name = m_name->text().trimmed();
    if (name.isEmpty()) {
        setError(tr("Enter a name"));
        return;
    }
    if (!m_pending) {
        setError(tr("Search for a location first"));
        return;
    }
    const LocationBucket bucket(name, *m_pending);
    if (m_buckets.contains(bucket)) {
        setError(tr("Bucket already exists"));
        return;
    }
    setError({});
    setPending(std::nullopt);
    m_name->clear();
    m_search->clear();
    Q_EMIT addBucketRequested(bucket);
}

// ---------------------------------------------------------------------------
// Showing

QString LocationBucketPanel::errorText() const
{
    return m_error->isHidden() ? QString() : m_error->text();
}

void LocationBucketPanel::setPending(const std::optional<GpsLocation> &position)
{
    m_pending = position;
    m_map->setVisible(position.has_value());
    m_map->setPosition(position);
    const QString label = position ? position->label() : QString();
    m_position->setText(label);
    m_position->setAccessibleName(label);
    m_position->setVisible(position.has_value());
    m_addAction->setEnabled(position.has_value());
}

void LocationBucketPanel::setSearching(bool searching)
{
    m_searching = searching;
    if (searching) {
        m_searchAction->setText(tr("Searching"));
        m_searchAction->setToolTip(tr("Searching"));
        m_searchAction->setEnabled(false);
        m_spinTimer->start();
        m_searchAction->setIcon(spinnerIcon(palette().color(QPalette::WindowText),
                                            m_spinFrame, devicePixelRatioF()));
    } else {
        m_spinTimer->stop();
        showSearchIcon();
    }
}

void LocationBucketPanel::showSearchIcon()
{
    m_searchAction->setIcon(QIcon(PlaceIcons::magnifier(palette().color(QPalette::WindowText),
                                                        16, devicePixelRatioF())));
    m_searchAction->setText(tr("Search"));
    m_searchAction->setToolTip(tr("Search"));
    m_searchAction->setEnabled(true);
}

void LocationBucketPanel::setError(const QString &text)
{
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

void LocationBucketPanel::rebuildTiles()
{
    // Later, not now: a tile's own close button may be what asked for this rebuild.
    for (LocationBucketTile *tile : std::as_const(m_tiles)) {
        tile->hide();
        tile->deleteLater();
    }
    m_tiles.clear();
    while (QLayoutItem *item = m_listLayout->takeAt(0))
        delete item;
    for (const LocationBucket &bucket : std::as_const(m_buckets)) {
        auto *tile = new LocationBucketTile(bucket, m_list);
        connect(tile, &LocationBucketTile::removeClicked, this,
                &LocationBucketPanel::removeBucketRequested);
        connect(tile, &LocationBucketTile::filesDropped, this,
                &LocationBucketPanel::filesDropped);
        m_listLayout->addWidget(tile);
        m_tiles.append(tile);
    }
    m_listLayout->addStretch(1);
    const bool empty = m_buckets.isEmpty();
    m_empty->setVisible(empty);
    m_scroll->setVisible(!empty);
}
