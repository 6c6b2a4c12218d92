/*
 * Keeps the state of the open folder and changes it through coroutines that list folders. Each
 * navigation takes a new number from m_navigation, and an answer is applied only if that number is
 * still the newest, so slow listings cannot overwrite later ones. A directory watch feeds a
 * debounce timer, which starts a refresh that keeps the number and the selected files that remain.
 * Members are updated before the signals that announce them, because listeners read the state back
 * through the getters. After an await, a QPointer tells whether the object still exists.
 */
#include "screens/home_state.h"

#include "models/json_list.h"
#include "screens/change_slot.h"
#include "screens/date_bucket_list.h"
#include "services/platform/bookmark_service.h"
#include "services/platform/preferences_service.h"
#include "services/writes/read_only_disk.h"

#include <QFileSystemWatcher>
#include <QPointer>
#include <QSet>
#include <QTimer>

namespace tarvik {

HomeState::HomeState(QObject *parent)
    : QObject(parent),
      m_dateBuckets(new DateBucketList(this)),
      m_changeSlot(new ChangeSlot(this)),
      m_refreshTimer(new QTimer(this))
{
    // Single shot, so a burst of disk events ends in one refresh rather than a repeating one.
    m_refreshTimer->setSingleShot(true);
    m_refreshTimer->setInterval(refreshDelayMs);
    connect(m_refreshTimer, &QTimer::timeout, this, [this] { refreshNow(); });
    connect(m_dateBuckets, &DateBucketList::changed, this, &HomeState::bucketsChanged);
}

HomeState::~HomeState()
{
    dispose();
}

// ---------------------------------------------------------------------------
// Derived values

bool HomeState::canGoUp() const
{
    // A navigation still under way counts as the present place, so going up twice quickly climbs
    // two levels without waiting for the first listing.
    const std::optional<QString> from = m_requestedPath ? m_requestedPath : m_currentPath;
    return from && FileService::parentDirectory(*from).has_value();
}

// The path selected last decides: with a and then b selected, b is the detail file. Gives nothing
// when that path is not in the listing.
std::optional<FileItem> HomeState::detailFile() const
{
    if (m_selectedPaths.isEmpty())
        return std::nullopt;
    const QString &last = m_selectedPaths.last();
    for (const FileItem &item : m_files) {
        if (item.path() == last)
            return item;
    }
    return std::nullopt;
}

QList<FileItem> HomeState::filesAt(const QStringList &paths) const
{
    // The result follows the listing and not the argument: with a, b, c listed, asking for c and a
    // gives a, c.
    const QSet<QString> wanted(paths.begin(), paths.end());
    QList<FileItem> files;
    for (const FileItem &item : m_files) {
        if (!item.isDirectory() && wanted.contains(item.path()))
            files.append(item);
    }
    return files;
}

QList<FileItem> HomeState::selectedImageFiles() const
{
    const QSet<QString> selected(m_selectedPaths.begin(), m_selectedPaths.end());
    QList<FileItem> images;
    for (const FileItem &item : m_files) {
        if (selected.contains(item.path()) && item.isImage())
            images.append(item);
    }
    return images;
}

SortColumn HomeState::sortColumn() const
{
    // Read from the settings at each call, so a sort stored by setSort shows here at once.
    return SortNames::columnFromName(preferencesService().sortColumn());
}

SortDirection HomeState::sortDirection() const
{
    return SortNames::directionFromName(preferencesService().sortDirection());
}

const QList<DateBucket> &HomeState::dateBuckets() const
{
    return m_dateBuckets->buckets();
}

bool HomeState::bucketsVisible() const
{
    return m_dateBuckets->visible();
}

// ---------------------------------------------------------------------------
// Start-up

void HomeState::load()
{
    PreferencesService &prefs = preferencesService();
    m_locationBucketsVisible = prefs.locationBucketsVisible();
    m_locationBucketSortAscending = prefs.locationBucketSortAscending();
    // The location flags are set before this, because it signals bucketsChanged and listeners may
    // read them then.
    loadBuckets();
    loadLocationBuckets();
}

// The date buckets with the date panel's flags.
void HomeState::loadBuckets()
{
    m_dateBuckets->load(); // signals bucketsChanged
}

void HomeState::loadLocationBuckets()
{
    m_locationBuckets = JsonList::read<LocationBucket>(preferencesService().locationBuckets());
    Q_EMIT bucketsChanged();
}

QCoro::Task<> HomeState::restoreLastFolder()
{
    QPointer<HomeState> self(this);
    if (const std::optional<QString> bookmark = preferencesService().lastFolderBookmark())
        co_await bookmarkService().resolveBookmark(*bookmark); // regains access; path unused
    if (!self)
        co_return;
    if (const std::optional<QString> folder = preferencesService().lastFolder()) {
        // Silent, so a last folder that no longer lists raises no failure message at start-up.
        QCoro::Task<> navigation = navigateTo(*folder, true);
        co_await navigation;
    }
}

QCoro::Task<> HomeState::openAt(const QString &folderArgument, const QString &selectedArgument)
{
    const QString folder = folderArgument; // the caller's may be gone after the first await
    const QString selected = selectedArgument;
    QPointer<HomeState> self(this);
    QCoro::Task<> navigation = navigateTo(folder);
    // QCoro tasks start running when called, so navigateTo has already raised m_navigation and
    // this is its number. Read after the await, it could belong to a later navigation.
    const int generation = m_navigation;
    co_await navigation;
    // If the listing failed, m_currentPath is still the folder shown before, and the selection is
    // left alone.
    if (!self || generation != m_navigation || m_currentPath != folder || selected.isEmpty())
        co_return;
    for (const FileItem &item : std::as_const(m_files)) {
        if (item.path() == selected) {
            setSelectedPaths({selected});
            break;
        }
    }
}

QCoro::Task<> HomeState::pickFolder()
{
    if (!m_folderPicker)
        co_return;
    QPointer<HomeState> self(this);
    const std::optional<QString> chosen = co_await m_folderPicker();
    if (!self || !chosen)
        co_return;
    // When no bookmark could be made, the stored one stays and the folder is opened all the same.
    if (const std::optional<QString> bookmark = co_await bookmarkService().createBookmark(*chosen))
        preferencesService().setLastFolderBookmark(*bookmark);
    if (!self)
        co_return;
    // Not awaited: the task runs on by itself, and navigateTo copies the path before its first
    // await.
    navigateTo(*chosen);
}

// ---------------------------------------------------------------------------
// Navigation

QCoro::Task<> HomeState::navigateTo(const QString &pathArgument, bool silent)
{
    const QString path = pathArgument; // the caller's may be gone after the first await
    QPointer<HomeState> self(this);
    // Listings finish in any order; only the newest navigation's answer is shown.
    const int generation = ++m_navigation;
    m_requestedPath = path;
    m_isLoading = true;
    // The selection goes at once, while m_files and m_currentPath keep the previous folder until
    // the new one has listed.
    m_selectedPaths.clear();
    m_detailFileGps.reset();
    Q_EMIT navigationStarted();
    Q_EMIT selectionChanged();
    Q_EMIT loadingChanged();

    // Tasks that take arguments by value are made before they are awaited: GCC 12
    // destroys a temporary argument inside a co_await expression twice.
    QCoro::Task<FileService::Listing> listingTask = list(path);
    const FileService::Listing listing = co_await listingTask;
    // A dropped answer leaves the loading flag set, since the newer navigation is the one that
    // clears it.
    if (!self || m_disposed || generation != m_navigation)
        co_return;
    ++m_listingCount;
    m_isLoading = false;
    // Cleared on failure too, so going up starts again from the folder that is still shown.
    m_requestedPath.reset();
    if (listing.error) {
        // The previous folder stays listed, with an empty selection.
        Q_EMIT loadingChanged();
        if (!silent)
            Q_EMIT listingFailed(*listing.error);
        Q_EMIT listed();
        co_return;
    }
    m_currentPath = path;
    // A folder on a read-only disk opens and lists; changes are refused up front.
    m_changeSlot->setRefusal(
        ReadOnlyDisk::holds(path)
            ? tr("This folder is on a read-only disk (locked, or mounted read-only): its "
                 "files can be viewed but not changed")
            : QString());
    m_files = listing.items;
    Q_EMIT filesChanged();
    Q_EMIT loadingChanged();
    Q_EMIT currentPathChanged(path);
    // Named rather than converted in the call: GCC 12 destroys some temporaries
    // inside coroutines twice.
    const std::optional<QString> lastFolder = path;
    // Reached only after a successful listing, so a folder that failed to list does not become the
    // last folder.
    preferencesService().setLastFolder(lastFolder);
    watchDirectory(path);
    Q_EMIT listed();
}

QCoro::Task<> HomeState::relist(const QStringList &pathsArgument)
{
    const QStringList paths = pathsArgument;
    if (!m_currentPath)
        co_return;
    QPointer<HomeState> self(this);
    const QString folder = *m_currentPath;
    QCoro::Task<> reload = navigateTo(folder);
    // Taken after the call and before the await, as in openAt, to recognise this navigation
    // afterwards.
    const int generation = m_navigation;
    co_await reload;
    // Another navigation came after this one: the selection is that folder's.
    if (!self || paths.isEmpty() || generation != m_navigation || m_currentPath != folder)
        co_return;
    QSet<QString> listed;
    for (const FileItem &item : std::as_const(m_files))
        listed.insert(item.path());
    // Paths that have left the folder are dropped and the order of the rest is kept: with a and b
    // asked for and b moved away, a alone is selected.
    QStringList shown;
    for (const QString &path : paths) {
        if (listed.contains(path))
            shown.append(path);
    }
    setSelectedPaths(shown);
}

void HomeState::watchDirectory(const QString &path)
{
    // One folder is watched at a time; deleting the old watch also ends its connection.
    delete m_directoryWatch;
    m_directoryWatch = new QFileSystemWatcher(this);
    // A folder that cannot be watched is simply not refreshed by itself.
    if (!m_directoryWatch->addPath(path)) {
        delete m_directoryWatch;
        m_directoryWatch = nullptr;
        return;
    }
    connect(m_directoryWatch, &QFileSystemWatcher::directoryChanged, this,
            &HomeState::refreshCurrentFolder);
}

void HomeState::refreshCurrentFolder()
{
    if (!m_currentPath || m_disposed)
        return;
    // Events at 0, 200 and 400 ms give one refresh at about 900 ms.
    m_refreshTimer->start(); // restarting pushes the re-listing past the last event
}

QCoro::Task<> HomeState::refreshNow()
{
    if (!m_currentPath || m_disposed)
        co_return;
    QPointer<HomeState> self(this);
    // A refresh belongs to the folder it listed: a navigation meanwhile drops it.
    const QString folder = *m_currentPath;
    // The number is read but not raised, so a refresh does not cancel a navigation under way.
    const int generation = m_navigation;
    QCoro::Task<FileService::Listing> listingTask = list(folder);
    const FileService::Listing listing = co_await listingTask;
    // The path is compared as well, because a navigation that began before this refresh has the
    // same number and may have finished meanwhile.
    if (!self || m_disposed || generation != m_navigation || m_currentPath != folder)
        co_return;
    ++m_listingCount;
    m_files = listing.items;
    // A folder removed (or closed to us) while shown is said, not shown as empty.
    if (listing.error)
        Q_EMIT listingFailed(*listing.error);
    QSet<QString> listed;
    for (const FileItem &item : m_files)
        listed.insert(item.path());
    QStringList kept;
    for (const QString &path : std::as_const(m_selectedPaths)) {
        if (listed.contains(path))
            kept.append(path);
    }
    // The local variable hides the signal of the same name, hence the explicit this-> in the emit
    // below.
    const bool selectionChanged = kept != m_selectedPaths;
    // Pruned before filesChanged, so listeners find no selected path that is missing from the new
    // listing.
    m_selectedPaths = kept;
    Q_EMIT filesChanged();
    if (selectionChanged)
        Q_EMIT this->selectionChanged();
    Q_EMIT this->listed();
}

QCoro::Task<FileService::Listing> HomeState::list(const QString &path) const
{
    return m_lister ? m_lister(path) : m_fileService.listDirectory(path);
}

void HomeState::goUp()
{
    // Up from where the user last went, even before it has listed; the folder
    // left is selected in its parent.
    if (!canGoUp())
        return;
    QString from = m_requestedPath ? *m_requestedPath : *m_currentPath;
    // Trailing slashes are cut so the path can equal an item's path in the parent: "/a/b/" becomes
    // "/a/b". The size check keeps the root "/" whole.
    while (from.size() > 1 && from.endsWith(QLatin1Char('/')))
        from.chop(1);
    openAt(*FileService::parentDirectory(from), from);
}

// ---------------------------------------------------------------------------
// Hand-offs from the views

void HomeState::setSelectedPaths(const QStringList &paths)
{
    m_selectedPaths.clear();
    for (const QString &path : paths) {
        if (!m_selectedPaths.contains(path))
            m_selectedPaths.append(path);
    }
    m_detailFileGps.reset(); // belongs to the detail file before
    Q_EMIT selectionChanged();
}

void HomeState::setSort(SortColumn column, SortDirection direction)
{
    // Changes the settings only; the present listing is not reordered and no signal is sent.
    preferencesService().setSortColumn(SortNames::columnName(column));
    preferencesService().setSortDirection(SortNames::directionName(direction));
}

void HomeState::toggleBucketsVisible()
{
    m_dateBuckets->toggleBucketsVisible(); // signals bucketsChanged
}

void HomeState::toggleLocationBucketsVisible()
{
    m_locationBucketsVisible = !m_locationBucketsVisible;
    preferencesService().setLocationBucketsVisible(m_locationBucketsVisible);
    Q_EMIT bucketsChanged();
}

void HomeState::setLocationBuckets(const QList<LocationBucket> &buckets)
{
    // Updates what is shown without writing to the settings, unlike the visibility toggle above.
    m_locationBuckets = buckets;
    Q_EMIT bucketsChanged();
}

void HomeState::setLocationBucketSortAscending(bool ascending)
{
    m_locationBucketSortAscending = ascending;
    Q_EMIT bucketsChanged();
}

void HomeState::setListFraction(double fraction)
{
    m_listFraction = fraction;
    Q_EMIT listFractionChanged();
}

void HomeState::setDetailFileGps(const std::optional<GpsLocation> &gps)
{
    m_detailFileGps = gps;
    Q_EMIT detailFileGpsChanged();
}

void HomeState::raisePreviewRevision(const QString &changedPath)
{
    // Raised before the signal, so a listener that reads previewRevision gets the new number.
    ++m_previewRevision;
    Q_EMIT previewRevisionChanged(changedPath);
}

// May run more than once: the destructor calls it too, and a second call returns at once.
void HomeState::dispose()
{
    if (m_disposed)
        return;
    // Listings still under way check this flag when they finish and then change nothing.
    m_disposed = true;
    delete m_directoryWatch;
    m_directoryWatch = nullptr;
    m_refreshTimer->stop();
}

} // namespace tarvik
