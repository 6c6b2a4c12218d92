#pragma once

#include "models/date_bucket.h"
#include "models/file_item.h"
#include "models/gps_location.h"
#include "models/location_bucket.h"
#include "models/sort_column.h"
#include "services/operations/file_service.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

class QFileSystemWatcher;
class QTimer;

namespace tarvik {

class ChangeSlot;
class DateBucketList;

// Everything the home screen shows, without a widget: the open folder and its
// listing, the selection, the loading flag, the sort, the bucket lists and their
// flags, the detail file and its position. It navigates, re-lists on changes on
// disk, and signals every change; the screen's views only show it, and the flows
// change files and then ask it to list again.
class HomeState : public QObject
{
    Q_OBJECT
public:
    // Shows the platform's folder chooser; nothing when the user cancelled.
    using FolderPickerFn = std::function<QCoro::Task<std::optional<QString>>()>;

    static constexpr int refreshDelayMs = 500;
    static constexpr double defaultListFraction = 0.65;

    explicit HomeState(QObject *parent = nullptr);
    ~HomeState() override;

    void setFolderPicker(FolderPickerFn picker) { m_folderPicker = std::move(picker); }
    // Lists a folder; the folder service unless replaced (a test that decides when
    // each listing finishes).
    using ListerFn = std::function<QCoro::Task<FileService::Listing>(QString)>;
    void setLister(ListerFn lister) { m_lister = std::move(lister); }

    // Start-up: the panel flags and both bucket lists from the settings.
    void load();
    void loadBuckets();
    void loadLocationBuckets();
    QCoro::Task<> restoreLastFolder();
    // Lists `folder`, then selects `selectedPath` when it is listed there.
    QCoro::Task<> openAt(const QString &folder, const QString &selectedPath);
    QCoro::Task<> pickFolder();
    // Shows `path` once it has listed; a failure keeps the folder shown before, with
    // an empty selection, and is reported through `listingFailed` unless `silent`.
    QCoro::Task<> navigateTo(const QString &path, bool silent = false);
    // Lists the shown folder again, if there is one, then selects `paths` unless
    // that is empty (a navigation empties the selection).
    QCoro::Task<> relist(const QStringList &paths = {});
    void watchDirectory(const QString &path);
    // Debounced: one re-listing `refreshDelayMs` after the last call.
    void refreshCurrentFolder();
    // To the parent of the folder last asked for (listed or not), selecting
    // the folder left.
    void goUp();
    // Repeated paths count once; the order is kept.
    void setSelectedPaths(const QStringList &paths);
    // Stored for the next navigation; the list keeps its own copy meanwhile.
    void setSort(SortColumn column, SortDirection direction);
    void toggleBucketsVisible();
    void toggleLocationBucketsVisible();
    // The location list and its sort, as the location handlers change them; both
    // are stored by those handlers.
    void setLocationBuckets(const QList<LocationBucket> &buckets);
    void setLocationBucketSortAscending(bool ascending);
    void setListFraction(double fraction);
    void setDetailFileGps(const std::optional<GpsLocation> &gps);
    // A file's content changed while its path stayed (a rotation): previews reload.
    void raisePreviewRevision(const QString &changedPath);
    void dispose();

    // Derived values.
    bool canGoUp() const;
    std::optional<FileItem> detailFile() const;
    QList<FileItem> selectedImageFiles() const;
    // The listed files (never folders) among `paths`, in listing order.
    QList<FileItem> filesAt(const QStringList &paths) const;
    // The stored sort; an unknown name gives name, ascending.
    SortColumn sortColumn() const;
    SortDirection sortDirection() const;

    const std::optional<QString> &currentPath() const { return m_currentPath; }
    const QList<FileItem> &files() const { return m_files; } // in listing order
    const QStringList &selectedPaths() const { return m_selectedPaths; } // in selection order
    bool isLoading() const { return m_isLoading; }
    double listFraction() const { return m_listFraction; }
    int previewRevision() const { return m_previewRevision; }
    // How many listings (navigations and refreshes) have completed.
    int listingCount() const { return m_listingCount; }
    const std::optional<GpsLocation> &detailFileGps() const { return m_detailFileGps; }

    // Held by the one flow that changes files now.
    ChangeSlot &changeSlot() const { return *m_changeSlot; }

    DateBucketList *dateBucketList() const { return m_dateBuckets; }
    const QList<DateBucket> &dateBuckets() const;
    bool bucketsVisible() const;
    const QList<LocationBucket> &locationBuckets() const { return m_locationBuckets; }
    bool locationBucketsVisible() const { return m_locationBucketsVisible; }
    bool locationBucketSortAscending() const { return m_locationBucketSortAscending; }

Q_SIGNALS:
    // A navigation began: the selection is empty and the sort is the stored one.
    void navigationStarted();
    void loadingChanged();
    void filesChanged();     // a new listing; the selection holds only listed paths
    void selectionChanged();
    // A folder listed successfully and is now the one shown.
    void currentPathChanged(const QString &path);
    void listingFailed(const QString &text);
    void listed();           // any listing completed, failed or not
    void bucketsChanged();   // either bucket list or a panel flag
    void listFractionChanged();
    void previewRevisionChanged(const QString &changedPath);
    void detailFileGpsChanged();

private:
    QCoro::Task<> refreshNow();
    QCoro::Task<FileService::Listing> list(const QString &path) const;

    FileService m_fileService;
    FolderPickerFn m_folderPicker;
    ListerFn m_lister;

    std::optional<QString> m_currentPath;
    QList<FileItem> m_files;
    QStringList m_selectedPaths; // insertion order, no repeats
    bool m_isLoading = false;
    double m_listFraction = defaultListFraction;
    DateBucketList *m_dateBuckets;
    ChangeSlot *m_changeSlot;
    QList<LocationBucket> m_locationBuckets;
    bool m_locationBucketsVisible = false;
    bool m_locationBucketSortAscending = true;
    std::optional<GpsLocation> m_detailFileGps;
    int m_previewRevision = 0;
    int m_listingCount = 0;
    int m_navigation = 0; // the newest navigation; older answers are dropped
    std::optional<QString> m_requestedPath; // where the newest navigation goes, until it lists
    bool m_disposed = false;
    QFileSystemWatcher *m_directoryWatch = nullptr;
    QTimer *m_refreshTimer;
};

} // namespace tarvik
