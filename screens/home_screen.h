#pragma once

#include "models/date_bucket.h"
#include "models/file_item.h"
#include "models/location_bucket.h"
#include "models/sort_column.h"
#include "services/file_service.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class DateBucketPanel;
class DateHandlers;
class FileDetailLoader;
class FileDetailPanel;
class EmptyFolderView;
class FileList;
class FileRowMenu;
class HomeToolbar;
class MainRow;
class NotificationBar;
class QFileSystemWatcher;
class QStackedWidget;
class QTimer;
class ThumbnailLoader;

// The program's one screen. It holds what the screen shows (the open folder, its
// items, the selection, the loading flag, the buckets) and the handlers that change
// it; the views it composes only show that state and hand every event back here.
class HomeScreen : public QWidget
{
    Q_OBJECT
public:
    // Shows the platform's folder chooser; nothing when the user cancelled.
    using FolderPickerFn = std::function<QCoro::Task<std::optional<QString>>()>;

    explicit HomeScreen(QWidget *parent = nullptr);
    ~HomeScreen() override;

    // Start-up: panel flags and buckets from the settings, then the last folder.
    void initState();
    void loadBuckets();
    void loadLocationBuckets();
    QCoro::Task<> restoreLastFolder();
    QCoro::Task<> pickFolder();
    QCoro::Task<> navigateTo(const QString &path, bool silent = false);
    void watchDirectory(const QString &path);
    // Debounced: one re-listing 500 ms after the last call.
    void refreshCurrentFolder();
    void goUp();
    void onSelectionChanged(const QStringList &paths);
    void onSortChanged(SortColumn column, SortDirection direction);
    void toggleBucketsVisible();
    void toggleLocationBucketsVisible();
    void onDividerDragged(double dx);
    void dispose();

    // File operations, each started without waiting by its caller.
    // The coroutines take references and copy them before their first suspension:
    // GCC 12 miscounts the copies of by-value coroutine parameters.
    QCoro::Task<> onRenameFile(const FileItem &item, const QString &newName);
    QCoro::Task<> onDeleteFile(const FileItem &item);
    QCoro::Task<> onRotateFile(const FileItem &item, bool clockwise);
    void onFileOpened(const FileItem &item);
    static QString stripDatePrefix(const QString &text);

    // Derived values.
    bool canGoUp() const;
    std::optional<FileItem> detailFile() const;
    QList<FileItem> selectedImageFiles() const;
    SortColumn sortColumn() const;
    SortDirection sortDirection() const;

    // State, read-only from outside.
    const std::optional<QString> &currentPath() const { return m_currentPath; }
    const QList<FileItem> &files() const { return m_files; }
    const QStringList &selectedPaths() const { return m_selectedPaths; }
    bool isLoading() const { return m_isLoading; }
    double listFraction() const { return m_listFraction; }
    int previewRevision() const { return m_previewRevision; }
    bool bucketsVisible() const;
    bool locationBucketsVisible() const { return m_locationBucketsVisible; }
    const QList<DateBucket> &dateBuckets() const;
    const QList<LocationBucket> &locationBuckets() const { return m_locationBuckets; }
    // How many listings (navigations and refreshes) have completed.
    int listingCount() const { return m_listingCount; }

    // Seams the application fills in.
    void setFolderPicker(FolderPickerFn picker) { m_folderPicker = std::move(picker); }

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
    DateHandlers *dateHandlers() const { return m_dates; }
    QWidget *locationPanel() const { return m_locationPanel; }

Q_SIGNALS:
    // A folder listed successfully and is now the one shown.
    void currentPathChanged(const QString &path);
    void listed();
    // A secondary click on a row: the row's context menu opens here.
    void contextMenuRequested(const FileItem &item, const QPoint &globalPos);

private:
    void buildViews();
    void redraw();
    void showFiles();
    void showSelection();
    void buildDates(DateBucketPanel *panel);
    QCoro::Task<> refreshNow();
    void notifyFailure(const QString &prefix, const QString &text);
    void notifyListingFailure(const QString &text);
    void selectOnly(const QString &path);
    void keepVisibleThumbnails();

    FileService m_fileService;

    std::optional<QString> m_currentPath;
    QList<FileItem> m_files;
    QStringList m_selectedPaths; // insertion order, no repeats
    bool m_isLoading = false;
    double m_listFraction;
    QFileSystemWatcher *m_directoryWatch = nullptr;
    QTimer *m_refreshTimer = nullptr;
    QList<LocationBucket> m_locationBuckets;
    bool m_locationBucketsVisible = false;
    int m_previewRevision = 0;
    int m_listingCount = 0;
    bool m_disposed = false;

    FolderPickerFn m_folderPicker;

    HomeToolbar *m_toolbar = nullptr;
    QStackedWidget *m_body = nullptr;
    EmptyFolderView *m_emptyView = nullptr;
    QWidget *m_loadingView = nullptr;
    MainRow *m_mainRow = nullptr;
    QWidget *m_datePanel = nullptr;
    DateHandlers *m_dates = nullptr;
    QWidget *m_locationPanel = nullptr;
    FileList *m_fileList = nullptr;
    FileRowMenu *m_rowMenu = nullptr;
    FileDetailPanel *m_detailPanel = nullptr;
    FileDetailLoader *m_detailLoader = nullptr;
    ThumbnailLoader *m_thumbnails = nullptr;
    NotificationBar *m_notification = nullptr;
};
