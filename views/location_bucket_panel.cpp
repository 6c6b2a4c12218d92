/*
 * Turns typed text, a geocoder's answer or the selected file's GPS data into one pending position,
 * and that position plus a name into a request for a new bucket. All three sources go through
 * setPending(), which keeps the map, the position label and the add action in step. The address
 * search is a coroutine, so the user can go on typing or start another search while it waits; a
 * generation number tells which answer still counts. New buckets are only asked for by signal and
 * appear as tiles once the owner passes a changed list to setBuckets().
 */
#include "views/location_bucket_panel.h"

#include "views/location_bucket_tile.h"
#include "views/map_view.h"
#include "views/place_icons.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// One frame of the busy arc that stands in the search button's place.
QIcon spinnerIcon(const QColor &colour, int frame, qreal devicePixelRatio)
{
    // The pixmap is sized in device pixels and then told its ratio, so the drawing below works in
    // 16 by 16 logical units and stays sharp.
    QPixmap pixmap(QSize(16, 16) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap));
    // Qt counts angles in sixteenths of a degree, counter-clockwise. The negative start moves the
    // three-quarter arc 30 degrees clockwise per frame, so 12 frames at 80 ms make a turn in just
    // under a second.
    p.drawArc(QRectF(2, 2, 12, 12), -frame * 30 * 16, 270 * 16);
    return QIcon(pixmap);
}

// Two or three comma-separated pieces of which the first two read as numbers of
// any size (or as NaN or infinity): the user meant coordinates, not an address.
bool looksLikeCoordinates(const QString &text)
{
    // Anchored, so the whole piece must be a number: "95" and "-1e400" match, "12 Main St" does
    // not. Static, so the pattern is built once.
    static const QRegularExpression number(QRegularExpression::anchoredPattern(
        QStringLiteral("[+-]?(?:(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?"
                       "|nan|inf|infinity)")),
        QRegularExpression::CaseInsensitiveOption);
    const QStringList pieces = text.split(QLatin1Char(','));
    // A third piece is allowed but not examined: "95, 10, 30" counts as coordinates, "95" alone
    // does not.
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
    : BucketPanel(tr("Location Buckets"), tr("Location buckets"),
                  parent), m_spinTimer(new QTimer(this))
{
    setHeaderIcon(PlaceIcons::pin(LocationBucketTile::pinColour(), 18, devicePixelRatioF()));
    m_spinTimer->setInterval(80);
    connect(m_spinTimer, &QTimer::timeout, this, [this] {
        m_searchAction->setIcon(spinnerIcon(palette().color(QPalette::WindowText),
                                            ++m_spinFrame, devicePixelRatioF()));
    });

    // Creates the widgets that the column takes in below, so it has to come first.
    buildFields();
    column()->addWidget(m_search);
    column()->addWidget(m_map);
    column()->addWidget(m_position);
    column()->addWidget(m_name);
    column()->addWidget(errorLabel());
    column()->addWidget(m_fromFile, 0, Qt::AlignLeft);
    column()->addWidget(m_fromTrack, 0, Qt::AlignLeft);
    addTileList(tr("No locations yet"));

    // Puts the empty state on screen: no map, no position label, the add action disabled and, by
    // the next call, no "From selected file" button.
    setPending(std::nullopt);
    setSelectedFile(std::nullopt, std::nullopt);
}

void LocationBucketPanel::buildFields()
{
    const QColor text = palette().color(QPalette::WindowText);
    m_search = new QLineEdit(this);
    m_search->setPlaceholderText(tr("Search place or lat, lng"));
    m_search->setAccessibleName(tr("Search place or lat, lng"));
    m_searchAction = m_search->addAction(QIcon(), QLineEdit::TrailingPosition);
    showSearchIcon();
    // The returned task is dropped. A QCoro task starts at once and runs on without its handle.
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

    m_fromFile = new QPushButton(tr("From selected file"), this);
    m_fromFile->setFlat(true);
    m_fromFile->setIcon(QIcon(PlaceIcons::crosshair(text, 16, devicePixelRatioF())));
    connect(m_fromFile, &QPushButton::clicked, this, &LocationBucketPanel::useSelectedFile);

    m_fromTrack = new QPushButton(tr("Place from Track…"), this);
    m_fromTrack->setFlat(true);
    m_fromTrack->setAccessibleName(tr("Place from Track"));
    m_fromTrack->setToolTip(tr("Place the selected photos where a GPS track log was when "
                               "they were taken"));
    connect(m_fromTrack, &QPushButton::clicked, this,
            &LocationBucketPanel::placeFromTrackRequested);
}

// ---------------------------------------------------------------------------
// Inputs

void LocationBucketPanel::setBuckets(const QList<LocationBucket> &buckets)
{
    // An unchanged list keeps its tiles, so repeated updates from the owner don't replace them.
    if (buckets == m_buckets)
        return;
    m_buckets = buckets;
    rebuildTiles();
}

void LocationBucketPanel::setSelectedFile(const std::optional<GpsLocation> &gps,
                                          const std::optional<QString> &name)
{
    m_selectedGps = gps;
    m_selectedName = name;
    // The button depends on the position alone; useSelectedFile() also requires the name.
    m_fromFile->setVisible(gps.has_value());
}

// ---------------------------------------------------------------------------
// The user's actions

void LocationBucketPanel::submitSearch()
{
    const QString text = m_search->text();
    // Coordinates that parse skip the geocoder, so they work even when none is set. The name field
    // is left as it is.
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
    // Nothing to ask, or nobody to ask: the panel's state and the running generation stay
    // untouched.
    if (address.isEmpty() || !m_geocoder)
        co_return;
    // Enter can start a second search while the button is disabled. If the first took number 1 and
    // the second 2, the first answer finds 1 is no longer current and is dropped, leaving the
    // spinner to the second.
    const quint64 generation = ++m_searchGeneration;
    setSearching(true);
    setError({});
    // The panel may be destroyed during the wait. The guard lives in the coroutine, so it can be
    // checked afterwards without touching a member.
    QPointer<LocationBucketPanel> self(this);
    QCoro::Task<std::optional<GeocodingResult>> asking = m_geocoder(address);
    const std::optional<GeocodingResult> result = co_await asking;
    // A later search owns the panel's state now.
    if (!self || generation != m_searchGeneration)
        co_return;
    // Comes before the outcomes are told apart, so each of them ends the spinner.
    setSearching(false);
    // A failed request shows its own message and must be caught before the test below, which would
    // report it as an empty result.
    if (result && !result->failure.isEmpty()) {
        setError(result->failure);
        co_return;
    }
    // No answer and an answer off the globe are reported alike; neither replaces the pending
    // position.
    if (!result || !result->location.isOnGlobe()) {
        setError(tr("No results found"));
        co_return;
    }
    setPending(result->location);
    // Only fills an empty field, so a name the user has typed survives the search.
    if (m_name->text().isEmpty())
        m_name->setText(result->displayName);
}

void LocationBucketPanel::useSelectedFile()
{
    if (!m_selectedGps || !m_selectedName)
        return;
    // Positions read from a file can be out of range too, so they meet the same limit as typed
    // ones.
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
    // The add action is disabled without a position, but Enter in the name field still gets here.
    if (!m_pending) {
        setError(tr("Search for a location first"));
        return;
    }
    // Copies the pending position before the reset below clears it.
    const LocationBucket bucket(name, *m_pending);
    if (m_buckets.contains(bucket)) {
        setError(tr("Bucket already exists"));
        return;
    }
    // The form is emptied before the signal goes out, so a slot that calls back into the panel
    // finds it ready for the next bucket.
    setError({});
    setPending(std::nullopt);
    m_name->clear();
    m_search->clear();
    Q_EMIT addBucketRequested(bucket);
}

// ---------------------------------------------------------------------------
// Showing

void LocationBucketPanel::setPending(const std::optional<GpsLocation> &position)
{
    m_pending = position;
    m_map->setVisible(position.has_value());
    // The map is given an empty position as well, which makes it let go of its tiles.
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
        // Draws the first frame now; the timer would leave the magnifier standing for another 80
        // ms.
        m_searchAction->setIcon(spinnerIcon(palette().color(QPalette::WindowText),
                                            m_spinFrame, devicePixelRatioF()));
    } else {
        // A timer left running would paint the arc over the magnifier at its next tick.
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

void LocationBucketPanel::rebuildTiles()
{
    m_tiles = makeTiles<LocationBucketTile>(this, m_buckets,
                                            &LocationBucketPanel::removeBucketRequested,
                                            &LocationBucketPanel::filesDropped);
}

} // namespace tarvik
