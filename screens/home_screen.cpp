#include "screens/home_screen.h"

#include "models/json_list.h"
#include "screens/date_bucket_list.h"
#include "screens/date_handlers.h"
#include "views/date_bucket_panel.h"
#include "services/bookmark_service.h"
#include "services/file_detail_loader.h"
#include "services/preferences_service.h"
#include "services/thumbnail_loader.h"
#include "views/file_detail_panel.h"
#include "views/file_table_view.h"
#include "views/empty_folder_view.h"
#include "views/file_list.h"
#include "views/file_row_menu.h"
#include "views/home_layout.h"
#include "views/home_toolbar.h"
#include "views/main_row.h"
#include "views/notification_bar.h"
#include "views/split_divider.h"

#include <QFileSystemWatcher>
#include <QLabel>
#include <QProgressBar>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <QSet>

namespace {

constexpr int refreshDelayMs = 500;

// Stands where a bucket panel goes until that panel is part of the program.
QWidget *panelPlaceholder(const QString &title, QWidget *parent)
{
    auto *panel = new QWidget(parent);
    panel->setAccessibleName(title);
    auto *label = new QLabel(title, panel);
    label->setForegroundRole(QPalette::PlaceholderText);
    auto *layout = new QVBoxLayout(panel);
    layout->addWidget(label);
    layout->addStretch(1);
    return panel;
}

} // namespace

HomeScreen::HomeScreen(QWidget *parent)
    : QWidget(parent), m_listFraction(HomeLayout::defaultListFraction)
{
    setAccessibleName(QStringLiteral("Home"));
    setFocusPolicy(Qt::StrongFocus);
    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setSingleShot(true);
    m_refreshTimer->setInterval(refreshDelayMs);
    connect(m_refreshTimer, &QTimer::timeout, this, [this] { refreshNow(); });
    buildViews();
}

HomeScreen::~HomeScreen()
{
    dispose();
}

void HomeScreen::buildViews()
{
    m_toolbar = new HomeToolbar(this);
    m_body = new QStackedWidget(this);
    m_emptyView = new EmptyFolderView(m_body);

    m_loadingView = new QWidget(m_body);
    auto *spinner = new QProgressBar(m_loadingView);
    spinner->setRange(0, 0); // busy
    spinner->setTextVisible(false);
    spinner->setFixedWidth(160);
    spinner->setAccessibleName(QStringLiteral("Loading"));
    auto *loadingLayout = new QVBoxLayout(m_loadingView);
    loadingLayout->addStretch(1);
    loadingLayout->addWidget(spinner, 0, Qt::AlignHCenter);
    loadingLayout->addStretch(1);

    auto *datePanel = new DateBucketPanel(this);
    m_datePanel = datePanel;
    m_locationPanel = panelPlaceholder(QStringLiteral("Location buckets"), this);
    m_fileList = new FileList(this);
    m_detailPanel = new FileDetailPanel(this);
    m_detailLoader = new FileDetailLoader(this);
    connect(m_detailLoader, &FileDetailLoader::detailsChanged, m_detailPanel,
            &FileDetailPanel::setDetails);
    m_thumbnails = new ThumbnailLoader(this);
    m_fileList->setThumbnailSource(
        [this](const FileItem &item, int edge) { return m_thumbnails->thumbnail(item, edge); });
    connect(m_thumbnails, &ThumbnailLoader::thumbnailReady, m_fileList->model(),
            &FileListModel::thumbnailChanged);
    connect(m_fileList->table()->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &HomeScreen::keepVisibleThumbnails);
    m_mainRow = new MainRow(m_datePanel, m_locationPanel, m_fileList, m_detailPanel, m_body);

    m_body->addWidget(m_emptyView);
    m_body->addWidget(m_loadingView);
    m_body->addWidget(m_mainRow);

    m_notification = new NotificationBar(this);
    buildDates(datePanel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolbar);
    layout->addWidget(m_body, 1);
    layout->addWidget(m_notification);

    connect(m_toolbar, &HomeToolbar::goUpClicked, this, &HomeScreen::goUp);
    connect(m_toolbar, &HomeToolbar::openClicked, this, [this] { pickFolder(); });
    connect(m_toolbar, &HomeToolbar::toggleBucketsClicked, this, &HomeScreen::toggleBucketsVisible);
    connect(m_toolbar, &HomeToolbar::toggleLocationBucketsClicked, this,
            &HomeScreen::toggleLocationBucketsVisible);
    connect(m_toolbar, &HomeToolbar::refreshClicked, this, [this] {
        if (m_currentPath)
            navigateTo(*m_currentPath);
    });
    connect(m_toolbar, &HomeToolbar::navigateRequested, this,
            [this](const QString &path) { navigateTo(path); });
    connect(m_emptyView, &EmptyFolderView::openClicked, this, [this] { pickFolder(); });
    connect(m_mainRow->divider(), &SplitDivider::dragged, this, &HomeScreen::onDividerDragged);

    connect(m_fileList, &FileList::selectionChanged, this, &HomeScreen::onSelectionChanged);
    connect(m_fileList, &FileList::sortChanged, this, &HomeScreen::onSortChanged);
    connect(m_fileList, &FileList::fileOpened, this, &HomeScreen::onFileOpened);
    connect(m_fileList, &FileList::contextMenuRequested, this, &HomeScreen::contextMenuRequested);

    // The menu's choices start the screen's own file operations, which report
    // their outcome in the notification bar; nobody waits for them here.
    FileRowMenu::Handlers handlers;
    handlers.onRenameFile = [this](const FileItem &item, const QString &newName) {
        onRenameFile(item, newName);
    };
    handlers.onDeleteFile = [this](const FileItem &item) { onDeleteFile(item); };
    handlers.onRotateFile = [this](const FileItem &item, bool clockwise) {
        onRotateFile(item, clockwise);
    };
    m_rowMenu = new FileRowMenu(std::move(handlers), m_fileList);
    connect(m_fileList, &FileList::contextMenuRequested, m_rowMenu,
            &FileRowMenu::showContextMenu);

    redraw();
}

// ---------------------------------------------------------------------------
// Derived values

bool HomeScreen::canGoUp() const
{
    return m_currentPath && FileService::parentDirectory(*m_currentPath).has_value();
}

std::optional<FileItem> HomeScreen::detailFile() const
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

QList<FileItem> HomeScreen::selectedImageFiles() const
{
    const QSet<QString> selected(m_selectedPaths.begin(), m_selectedPaths.end());
    QList<FileItem> images;
    for (const FileItem &item : m_files) {
        if (selected.contains(item.path()) && item.isImage())
            images.append(item);
    }
    return images;
}

SortColumn HomeScreen::sortColumn() const
{
    return SortNames::columnFromName(preferencesService().sortColumn());
}

SortDirection HomeScreen::sortDirection() const
{
    return SortNames::directionFromName(preferencesService().sortDirection());
}

// ---------------------------------------------------------------------------
// Drawing the state

void HomeScreen::redraw()
{
    HomeToolbar::State state;
    state.canGoUp = canGoUp();
    state.folderShown = m_currentPath.has_value();
    state.bucketsVisible = bucketsVisible();
    state.locationBucketsVisible = m_locationBucketsVisible;
    state.aiOffered = false; // the AI flow is not part of the program yet
    state.aiEnabled = !selectedImageFiles().isEmpty();
    state.status = HomeToolbar::statusText(int(m_files.size()), int(m_selectedPaths.size()));
    if (m_currentPath)
        state.crumbs = FileService::breadcrumbs(*m_currentPath);
    m_toolbar->setState(state);

    // Tested in this order: while the first folder lists, the empty state stays.
    if (!m_currentPath)
        m_body->setCurrentWidget(m_emptyView);
    else if (m_isLoading)
        m_body->setCurrentWidget(m_loadingView);
    else
        m_body->setCurrentWidget(m_mainRow);

    m_mainRow->setPanelsVisible(bucketsVisible(), m_locationBucketsVisible);
    m_mainRow->setListFraction(m_listFraction);
    m_detailLoader->setFile(detailFile(), m_previewRevision);
    m_detailPanel->setSelectedCount(int(m_selectedPaths.size()));
}

void HomeScreen::showFiles()
{
    m_fileList->setFiles(m_files);
    m_fileList->setSelectedPaths(m_selectedPaths);
}

void HomeScreen::showSelection()
{
    m_fileList->setSelectedPaths(m_selectedPaths);
    redraw();
}

void HomeScreen::notifyFailure(const QString &prefix, const QString &text)
{
    m_notification->showMessage(prefix + text, NotificationBar::singleFailureMs);
}

void HomeScreen::notifyListingFailure(const QString &text)
{
    m_notification->showMessage(text, 0, true, QStringLiteral("Open Folder"),
                                [this] { pickFolder(); });
}

// Rows that scrolled away give up their place in the decoding queue.
void HomeScreen::keepVisibleThumbnails()
{
    FileTableView *table = m_fileList->table();
    const QList<FileItem> &rows = m_fileList->model()->sortedItems();
    int first = table->rowAt(0);
    int last = table->rowAt(table->viewport()->height() - 1);
    if (first < 0)
        return;
    if (last < 0)
        last = int(rows.size()) - 1;
    QSet<QString> visible;
    for (int row = first; row <= last && row < rows.size(); ++row)
        visible.insert(rows[row].path());
    m_thumbnails->keepOnly(visible);
}

void HomeScreen::selectOnly(const QString &path)
{
    m_selectedPaths = QStringList{path};
    showSelection();
}

// ---------------------------------------------------------------------------
// Start-up and navigation

void HomeScreen::initState()
{
    PreferencesService &prefs = preferencesService();
    m_locationBucketsVisible = prefs.locationBucketsVisible();
    loadBuckets();
    loadLocationBuckets();
    redraw();
    setFocus();
    restoreLastFolder();
}

// The date buckets with the panel's flags.
void HomeScreen::loadBuckets()
{
    m_dates->bucketList()->load();
}

bool HomeScreen::bucketsVisible() const
{
    return m_dates->bucketList()->visible();
}

const QList<DateBucket> &HomeScreen::dateBuckets() const
{
    return m_dates->bucketList()->buckets();
}

// The date panel and the date flows work on this screen's state through one host.
void HomeScreen::buildDates(DateBucketPanel *panel)
{
    DateFlowHost host;
    host.files = [this] { return m_files; };
    host.selectedPaths = [this] { return m_selectedPaths; };
    host.currentPath = [this] { return m_currentPath; };
    host.notify = [this](const QString &text, int ms) { m_notification->showMessage(text, ms); };
    host.navigateTo = [this](QString path) { return navigateTo(path); };
    host.select = [this](const QStringList &paths) {
        m_selectedPaths = paths;
        showSelection();
    };
    host.dialogParent = this;
    m_dates = new DateHandlers(host, this);
    m_dates->bindPanel(panel);
    connect(m_dates->bucketList(), &DateBucketList::changed, this, &HomeScreen::redraw);
    m_fileList->setFileDropEnabled(true);
    connect(m_fileList, &FileList::dateBucketDropped, this,
            [this](const DateBucket &bucket, const QStringList &paths) {
                m_dates->onDateAssignment(bucket, paths);
            });
    connect(m_fileList, &FileList::fileDateDropped, this,
            [this](const QString &source, const QString &target) {
                m_dates->onFileDateDrop(source, target);
            });
    m_detailPanel->setOnDateAssignment(
        [this](const DateBucket &bucket, const QStringList &paths, const QDateTime &timestamp) {
            m_dates->onDateAssignment(bucket, paths, timestamp);
        });
    m_detailPanel->setOnBulkApplyExif([this] { m_dates->onBulkApplyExif(); });
}

void HomeScreen::loadLocationBuckets()
{
    m_locationBuckets = JsonList::read<LocationBucket>(preferencesService().locationBuckets());
}

QCoro::Task<> HomeScreen::restoreLastFolder()
{
    QPointer<HomeScreen> self(this);
    if (const std::optional<QString> bookmark = preferencesService().lastFolderBookmark())
        co_await bookmarkService().resolveBookmark(*bookmark); // regains access; path unused
    if (!self)
        co_return;
    if (const std::optional<QString> folder = preferencesService().lastFolder()) {
        QCoro::Task<> navigation = navigateTo(*folder, true);
        co_await navigation;
    }
}

QCoro::Task<> HomeScreen::pickFolder()
{
    if (!m_folderPicker)
        co_return;
    QPointer<HomeScreen> self(this);
    const std::optional<QString> chosen = co_await m_folderPicker();
    if (!self || !chosen)
        co_return;
    if (const std::optional<QString> bookmark = co_await bookmarkService().createBookmark(*chosen))
        preferencesService().setLastFolderBookmark(*bookmark);
    if (!self)
        co_return;
    navigateTo(*chosen);
}

QCoro::Task<> HomeScreen::navigateTo(const QString &pathArgument, bool silent)
{
    const QString path = pathArgument; // the caller's may be gone after the first await
    QPointer<HomeScreen> self(this);
    m_isLoading = true;
    m_selectedPaths.clear();
    // Every navigation shows a fresh list: sort from the settings, no anchor.
    m_fileList->restart(sortColumn(), sortDirection());
    m_fileList->setSelectedPaths(m_selectedPaths);
    redraw();

    // Tasks that take arguments by value are made before they are awaited: GCC 12
    // destroys a temporary argument inside a co_await expression twice.
    QCoro::Task<FileService::Listing> listingTask = m_fileService.listDirectory(path);
    const FileService::Listing listing = co_await listingTask;
    if (!self || m_disposed)
        co_return;
    ++m_listingCount;
    m_isLoading = false;
    if (listing.error) {
        // The previous folder stays listed, with an empty selection.
        redraw();
        if (!silent)
            notifyListingFailure(*listing.error);
        Q_EMIT listed();
        co_return;
    }
    m_currentPath = path;
    m_files = listing.items;
    showFiles();
    redraw();
    Q_EMIT currentPathChanged(path);
    // Named rather than converted in the call: GCC 12 destroys some temporaries
    // inside coroutines twice.
    const std::optional<QString> lastFolder = path;
    preferencesService().setLastFolder(lastFolder);
    watchDirectory(path);
    Q_EMIT listed();
}

void HomeScreen::watchDirectory(const QString &path)
{
    delete m_directoryWatch;
    m_directoryWatch = new QFileSystemWatcher(this);
    // A folder that cannot be watched is simply not refreshed by itself.
    if (!m_directoryWatch->addPath(path)) {
        delete m_directoryWatch;
        m_directoryWatch = nullptr;
        return;
    }
    connect(m_directoryWatch, &QFileSystemWatcher::directoryChanged, this,
            &HomeScreen::refreshCurrentFolder);
}

void HomeScreen::refreshCurrentFolder()
{
    if (!m_currentPath || m_disposed)
        return;
    m_refreshTimer->start(); // restarting pushes the re-listing past the last event
}

QCoro::Task<> HomeScreen::refreshNow()
{
    if (!m_currentPath || m_disposed)
        co_return;
    QPointer<HomeScreen> self(this);
    QCoro::Task<FileService::Listing> listingTask = m_fileService.listDirectory(*m_currentPath);
    const FileService::Listing listing = co_await listingTask;
    if (!self || m_disposed)
        co_return;
    ++m_listingCount;
    m_files = listing.items; // a folder that vanished lists as empty, without a message
    QSet<QString> listed;
    for (const FileItem &item : m_files)
        listed.insert(item.path());
    QStringList kept;
    for (const QString &path : std::as_const(m_selectedPaths)) {
        if (listed.contains(path))
            kept.append(path);
    }
    m_selectedPaths = kept;
    showFiles();
    redraw();
    Q_EMIT this->listed();
}

void HomeScreen::goUp()
{
    if (canGoUp())
        navigateTo(*FileService::parentDirectory(*m_currentPath));
}

void HomeScreen::onSelectionChanged(const QStringList &paths)
{
    m_selectedPaths.clear();
    for (const QString &path : paths) {
        if (!m_selectedPaths.contains(path))
            m_selectedPaths.append(path);
    }
    showSelection();
}

void HomeScreen::onSortChanged(SortColumn column, SortDirection direction)
{
    preferencesService().setSortColumn(SortNames::columnName(column));
    preferencesService().setSortDirection(SortNames::directionName(direction));
}

void HomeScreen::toggleBucketsVisible()
{
    m_dates->toggleBucketsVisible(); // redrawn through the list's change
}

void HomeScreen::toggleLocationBucketsVisible()
{
    m_locationBucketsVisible = !m_locationBucketsVisible;
    preferencesService().setLocationBucketsVisible(m_locationBucketsVisible);
    redraw();
}

void HomeScreen::onDividerDragged(double dx)
{
    m_listFraction = HomeLayout::draggedFraction(m_listFraction, dx, m_mainRow->width(),
                                                 m_mainRow->visiblePanels());
    m_mainRow->setListFraction(m_listFraction);
}

void HomeScreen::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    delete m_directoryWatch;
    m_directoryWatch = nullptr;
    m_refreshTimer->stop();
}
