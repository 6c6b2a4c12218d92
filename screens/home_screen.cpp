#include "screens/home_screen.h"

#include "screens/ai_rename_flow.h"
#include "screens/ai_rename_window_dialogs.h"
#include "screens/change_slot.h"
#include "screens/date_handlers.h"
#include "screens/date_panel_binding.h"
#include "screens/dialog_prompts.h"
#include "screens/file_actions.h"
#include "screens/home_state.h"
#include "screens/location_handlers.h"
#include "screens/location_panel_binding.h"
#include "services/ai/api_key_service.h"
#include "services/images/file_detail_loader.h"
#include "services/operations/file_service.h"
#include "services/images/map_tile_service.h"
#include "services/platform/preferences_service.h"
#include "services/images/thumbnail_loader.h"
#include "views/date_bucket_panel.h"
#include "views/empty_folder_view.h"
#include "views/file_detail_panel.h"
#include "views/file_list.h"
#include "views/file_row_menu.h"
#include "views/file_table_view.h"
#include "views/home_layout.h"
#include "views/home_toolbar.h"
#include "views/location_bucket_panel.h"
#include "views/main_row.h"
#include "views/notification_bar.h"
#include "views/split_divider.h"

#include <QPixmapCache>
#include <QProgressBar>
#include <QScrollBar>
#include <QSet>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tarvik {

namespace {

QWidget *busyView(QWidget *parent)
{
    auto *view = new QWidget(parent);
    auto *spinner = new QProgressBar(view);
    spinner->setRange(0, 0); // busy
    spinner->setTextVisible(false);
    spinner->setFixedWidth(160);
    spinner->setAccessibleName(HomeScreen::tr("Loading"));
    auto *layout = new QVBoxLayout(view);
    layout->addStretch(1);
    layout->addWidget(spinner, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return view;
}

} // namespace

HomeScreen::HomeScreen(QWidget *parent) : QWidget(parent), m_state(new HomeState(this))
{
    setAccessibleName(tr("Home"));
    // Not a stop of its own for Tab: the keyboard works the list and the controls.
    setFocusPolicy(Qt::NoFocus);
    buildViews();
    connectState();
    redraw();
}

HomeScreen::~HomeScreen()
{
    m_state->dispose();
}

void HomeScreen::buildViews()
{
    m_toolbar = new HomeToolbar(this);
    m_body = new QStackedWidget(this);
    m_emptyView = new EmptyFolderView(m_body);
    m_loadingView = busyView(m_body);
    m_loadingView->setFocusPolicy(Qt::StrongFocus);

    auto *datePanel = new DateBucketPanel(this);
    m_datePanel = datePanel;
    auto *locationPanel = new LocationBucketPanel(this);
    m_locationPanel = locationPanel;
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
    m_prompts = std::make_unique<DialogPrompts>(this, m_notification);
    buildDates(datePanel);
    buildLocations(locationPanel);
    buildFileActions();
    buildAi();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolbar);
    layout->addWidget(m_body, 1);
    layout->addWidget(m_notification);

    HomeState *state = m_state;
    connect(m_toolbar, &HomeToolbar::goUpClicked, state, &HomeState::goUp);
    connect(m_fileList, &FileList::goUpRequested, state, &HomeState::goUp);
    connect(m_toolbar, &HomeToolbar::openClicked, state, [state] { state->pickFolder(); });
    connect(m_toolbar, &HomeToolbar::toggleBucketsClicked, state,
            &HomeState::toggleBucketsVisible);
    connect(m_toolbar, &HomeToolbar::toggleLocationBucketsClicked, state,
            &HomeState::toggleLocationBucketsVisible);
    connect(m_toolbar, &HomeToolbar::refreshClicked, state, [state] {
        if (state->currentPath())
            state->navigateTo(*state->currentPath());
    });
    connect(m_toolbar, &HomeToolbar::navigateRequested, state,
            [state](const QString &path) { state->navigateTo(path); });
    connect(m_emptyView, &EmptyFolderView::openClicked, state, [state] { state->pickFolder(); });
    connect(m_mainRow->divider(), &SplitDivider::dragged, this, &HomeScreen::onDividerDragged);

    connect(m_fileList, &FileList::selectionChanged, state, &HomeState::setSelectedPaths);
    connect(m_fileList, &FileList::sortChanged, state, &HomeState::setSort);
    connect(m_fileList, &FileList::contextMenuRequested, this, &HomeScreen::contextMenuRequested);
}

// The date panel and the date flows work on the state and ask through the prompts.
void HomeScreen::buildDates(DateBucketPanel *panel)
{
    m_dates = new DateHandlers(*m_state, *m_prompts, this);
    DatePanelBinding::bind(*m_dates, panel);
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

// The location panel, the rows' bucket drops and both maps work on the state.
void HomeScreen::buildLocations(LocationBucketPanel *panel)
{
    m_locations = new LocationHandlers(*m_state, *m_prompts, this);
    m_mapTiles = new MapTileService(this);
    LocationPanelBinding::bind(*m_locations, panel, m_mapTiles);
    LocationPanelBinding::bindMap(m_mapTiles, m_detailPanel->mapView());
    connect(m_fileList, &FileList::locationBucketDropped, this,
            [this](const LocationBucket &bucket, const QStringList &paths) {
                m_locations->onLocationAssignment(bucket, paths);
            });
}

// The menu's choices and a double click start the file actions, which report their
// outcome in the notification bar; nobody waits for them here.
void HomeScreen::buildFileActions()
{
    m_actions = new FileActions(*m_state, *m_prompts, this);
    connect(m_fileList, &FileList::fileOpened, m_actions, &FileActions::open);
    FileRowMenu::Handlers handlers;
    handlers.onRenameFile = [this](const FileItem &item, const QString &newName) {
        m_actions->rename(item, newName);
    };
    handlers.onDeleteFile = [this](const FileItem &item) { m_actions->moveToTrash(item); };
    handlers.onRotateFile = [this](const FileItem &item, bool clockwise) {
        m_actions->rotate(item, clockwise ? JpegRotation::Turn::Right : JpegRotation::Turn::Left);
    };
    handlers.onRotateHalf = [this](const FileItem &item) {
        m_actions->rotate(item, JpegRotation::Turn::Half);
    };
    handlers.onCopyFile = [this](const FileItem &item) { m_actions->copyToClipboard(item); };
    handlers.onShiftDates = [this](const FileItem &item) {
        const QStringList selected = m_state->selectedPaths();
        m_dates->onShiftDates(selected.contains(item.path()) ? selected
                                                             : QStringList{item.path()});
    };
    m_rowMenu = new FileRowMenu(std::move(handlers), m_fileList);
    connect(m_fileList, &FileList::contextMenuRequested, m_rowMenu,
            &FileRowMenu::showContextMenu);
    // The list's keys for the row menu's entries: F2, Delete, Ctrl+C.
    connect(m_fileList, &FileList::renameRequested, m_rowMenu, &FileRowMenu::showRenameDialog);
    connect(m_fileList, &FileList::trashRequested, m_rowMenu, &FileRowMenu::confirmDelete);
    connect(m_fileList, &FileList::copyRequested, m_rowMenu, &FileRowMenu::copyToClipboard);
}

// The sparkle button and Ctrl+Shift+A start an AI run over the selected images;
// the flow does nothing while none is selected.
void HomeScreen::buildAi()
{
    m_aiDialogs = new AiRenameWindowDialogs(this, preferencesService(), apiKeyService(), this);
    m_aiDialogs->setSettingsOpener([this] { Q_EMIT settingsRequested(); });
    m_aiFlow = new AiRenameFlow(*m_state, *m_prompts, *m_aiDialogs, preferencesService(),
                                apiKeyService(), this);
    connect(m_toolbar, &HomeToolbar::aiClicked, m_aiFlow, [this] { m_aiFlow->onAiRename(); });
    auto *shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A), this);
    connect(shortcut, &QShortcut::activated, m_aiFlow, [this] { m_aiFlow->onAiRename(); });
}

void HomeScreen::connectState()
{
    // Every navigation shows a fresh list: sort from the settings, no anchor.
    connect(m_state, &HomeState::navigationStarted, this, [this] {
        m_fileList->restart(m_state->sortColumn(), m_state->sortDirection());
    });
    connect(m_state, &HomeState::filesChanged, this, &HomeScreen::showFiles);
    // The scroll position belongs to the folder shown: another folder starts at the top.
    connect(m_state, &HomeState::currentPathChanged, this, [this](const QString &path) {
        if (path != m_shownFolder)
            m_fileList->table()->scrollToTop();
        m_shownFolder = path;
    });
    connect(m_state, &HomeState::selectionChanged, this, &HomeScreen::showSelection);
    connect(m_state, &HomeState::loadingChanged, this, &HomeScreen::redraw);
    connect(m_state, &HomeState::bucketsChanged, this, &HomeScreen::redraw);
    connect(m_state, &HomeState::listingFailed, this, &HomeScreen::notifyListingFailure);
    // What the bar says belongs to the change before: a new change takes it down,
    // so a success that says nothing never stands under an older failure.
    connect(&m_state->changeSlot(), &ChangeSlot::changed, m_notification,
            [slot = &m_state->changeSlot(), bar = m_notification] {
                if (slot->isTaken())
                    bar->dismiss();
            });
    connect(m_state, &HomeState::listFractionChanged, this,
            [this] { m_mainRow->setListFraction(m_state->listFraction()); });
    // A file's content changed under the same path: every decoded picture of it goes.
    // A rotation keeps the modification time, so the shared thumbnail store would
    // still take the old picture for the current one.
    connect(m_state, &HomeState::previewRevisionChanged, this, [this](const QString &path) {
        QPixmapCache::clear();
        m_thumbnails->forget(path);
        m_thumbnails->clear();
        redraw();
    });
}

// ---------------------------------------------------------------------------
// Drawing the state

void HomeScreen::redraw()
{
    const HomeState &state = *m_state;
    HomeToolbar::State bar;
    bar.canGoUp = state.canGoUp();
    bar.folderShown = state.currentPath().has_value();
    bar.bucketsVisible = state.bucketsVisible();
    bar.locationBucketsVisible = state.locationBucketsVisible();
    bar.aiOffered = true;
    bar.aiEnabled = !state.selectedImageFiles().isEmpty();
    bar.status = HomeToolbar::statusText(int(state.files().size()),
                                         int(state.selectedPaths().size()));
    if (state.currentPath())
        bar.crumbs = FileService::breadcrumbs(*state.currentPath());
    m_toolbar->setState(bar);

    // While a folder lists, the keyboard waits on the busy view rather than pass to
    // whatever control follows the hidden list (a key typed into a field there),
    // and goes back to the list once it shows.
    const QWidget *hadFocus = window()->focusWidget();
    const bool listHadFocus = hadFocus && m_fileList->isAncestorOf(hadFocus);
    // Tested in this order: while the first folder lists, the empty state stays.
    if (!state.currentPath())
        m_body->setCurrentWidget(m_emptyView);
    else if (state.isLoading())
        m_body->setCurrentWidget(m_loadingView);
    else
        m_body->setCurrentWidget(m_mainRow);
    if (listHadFocus && m_body->currentWidget() == m_loadingView)
        m_loadingView->setFocus();
    // The list takes the keyboard once it shows, unless a control has it already.
    const QWidget *focused = window()->focusWidget();
    if (m_body->currentWidget() == m_mainRow
        && (!focused || !focused->isVisible() || focused == m_loadingView))
        m_fileList->table()->setFocus();

    m_mainRow->setPanelsVisible(state.bucketsVisible(), state.locationBucketsVisible());
    m_mainRow->setListFraction(state.listFraction());
    m_detailLoader->setFile(state.detailFile(), state.previewRevision());
    m_detailPanel->setSelectedCount(int(state.selectedPaths().size()));
}

void HomeScreen::showFiles()
{
    m_fileList->setFiles(m_state->files());
    m_fileList->setSelectedPaths(m_state->selectedPaths());
    redraw();
}

void HomeScreen::showSelection()
{
    m_fileList->setSelectedPaths(m_state->selectedPaths());
    redraw();
}

void HomeScreen::notifyListingFailure(const QString &text)
{
    m_notification->showMessage(text, 0, true, tr("Open Folder"),
                                [state = m_state] { state->pickFolder(); });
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

// ---------------------------------------------------------------------------
// Start-up and the divider

void HomeScreen::initState(const std::optional<QString> &folder, const QString &selectedFile)
{
    m_state->load();
    redraw();
    m_fileList->table()->setFocus();
    if (folder)
        m_state->openAt(*folder, selectedFile);
    else
        m_state->restoreLastFolder();
}

void HomeScreen::onDividerDragged(double dx)
{
    m_state->setListFraction(HomeLayout::draggedFraction(
        m_state->listFraction(), dx, m_mainRow->width(), m_mainRow->visiblePanels()));
}

} // namespace tarvik
