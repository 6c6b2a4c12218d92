#pragma once

#include "models/file_item.h"

#include <QPoint>
#include <QWidget>

#include <memory>
#include <optional>

class QStackedWidget;

namespace tarvik {

class AiRenameFlow;
class AiRenameWindowDialogs;
class DateBucketPanel;
class DateHandlers;
class DialogPrompts;
class EmptyFolderView;
class FileActions;
class FileDetailLoader;
class FileDetailPanel;
class FileList;
class FileRowMenu;
class HomeState;
class HomeToolbar;
class LocationBucketPanel;
class LocationHandlers;
class MapTileService;
class MainRow;
class NotificationBar;
class ThumbnailLoader;

// The program's one screen as the user sees it: the toolbar, the bucket panels,
// the file list and the detail panel over the screen's state. It shows that state
// and hands every event to the state, the date handlers or the file actions.
class HomeScreen : public QWidget
{
    Q_OBJECT
public:
    explicit HomeScreen(QWidget *parent = nullptr);
    ~HomeScreen() override;

    // Start-up: panel flags and buckets from the settings, then `folder` with
    // `selectedFile` selected when given, else the last folder.
    void initState(const std::optional<QString> &folder = std::nullopt,
                   const QString &selectedFile = {});
    void onDividerDragged(double dx);

    HomeState *state() const { return m_state; }
    DateHandlers *dateHandlers() const { return m_dates; }
    FileActions *fileActions() const { return m_actions; }
    LocationHandlers *locationHandlers() const { return m_locations; }
    MapTileService *mapTiles() const { return m_mapTiles; }
    DialogPrompts *prompts() const { return m_prompts.get(); }
    AiRenameFlow *aiFlow() const { return m_aiFlow; }
    AiRenameWindowDialogs *aiDialogs() const { return m_aiDialogs; }

    // The composed views, for the application and for tests.
    HomeToolbar *toolbar() const { return m_toolbar; }
    FileList *fileList() const { return m_fileList; }
    FileRowMenu *rowMenu() const { return m_rowMenu; }
    NotificationBar *notificationBar() const { return m_notification; }
    MainRow *mainRow() const { return m_mainRow; }
    EmptyFolderView *emptyView() const { return m_emptyView; }
    QStackedWidget *body() const { return m_body; }
    FileDetailPanel *detailPanel() const { return m_detailPanel; }
    QWidget *datePanel() const { return m_datePanel; }
    QWidget *locationPanel() const { return m_locationPanel; }

Q_SIGNALS:
    // A secondary click on a row: the row's context menu opens here.
    void contextMenuRequested(const FileItem &item, const QPoint &globalPos);
    // "Open Settings" of the AI setup dialog: the settings window, as the menu opens it.
    void settingsRequested();

private:
    void buildViews();
    void buildDates(DateBucketPanel *panel);
    void buildFileActions();
    void buildLocations(LocationBucketPanel *panel);
    void buildAi();
    void connectState();
    void redraw();
    void showFiles();
    void showSelection();
    void notifyListingFailure(const QString &text);
    void keepVisibleThumbnails();

    HomeState *m_state;
    std::unique_ptr<DialogPrompts> m_prompts;
    DateHandlers *m_dates = nullptr;
    FileActions *m_actions = nullptr;
    LocationHandlers *m_locations = nullptr;
    MapTileService *m_mapTiles = nullptr;
    AiRenameWindowDialogs *m_aiDialogs = nullptr;
    AiRenameFlow *m_aiFlow = nullptr;

    HomeToolbar *m_toolbar = nullptr;
    QStackedWidget *m_body = nullptr;
    EmptyFolderView *m_emptyView = nullptr;
    QWidget *m_loadingView = nullptr;
    MainRow *m_mainRow = nullptr;
    QWidget *m_datePanel = nullptr;
    QWidget *m_locationPanel = nullptr;
    FileList *m_fileList = nullptr;
    FileRowMenu *m_rowMenu = nullptr;
    QString m_shownFolder; // the folder whose scroll position the list shows
    FileDetailPanel *m_detailPanel = nullptr;
    FileDetailLoader *m_detailLoader = nullptr;
    ThumbnailLoader *m_thumbnails = nullptr;
    NotificationBar *m_notification = nullptr;
};

} // namespace tarvik
