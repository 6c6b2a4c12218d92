#pragma once

#include "services/platform/preference_store.h"

#include <QCoroTask>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace tarvik {

// The one typed front to the user's settings. After init() reads are lookups in
// memory and setters never wait for the store.
//
// Before init() (or in tests that never call it) the service works on memory
// alone, so code that reads settings never needs a store to be present.
class PreferencesService
{
public:
    PreferencesService() = default;

    // Loads every entry, then migrates stored bookmarks. Exactly once per instance.
    QCoro::Task<> init(std::shared_ptr<PreferenceStore> store);
    bool isInitialised() const { return m_initialised; }

    std::optional<QString> lastFolder() const;
    void setLastFolder(const std::optional<QString> &path);
    std::optional<QString> lastFolderBookmark() const;
    void setLastFolderBookmark(const std::optional<QString> &bookmark);

    qint64 thumbnailScale() const;            // default 1
    void setThumbnailScale(qint64 scale);
    QString appTheme() const;                 // default "system"
    void setAppTheme(const QString &name);
    std::optional<QString> sortColumn() const;
    void setSortColumn(const QString &name);
    std::optional<QString> sortDirection() const;
    void setSortDirection(const QString &name);

    std::optional<QString> dateBuckets() const; // JSON list text
    void setDateBuckets(const QString &json);
    bool bucketsVisible() const;              // default true
    void setBucketsVisible(bool visible);
    bool bucketSortAscending() const;         // default true
    void setBucketSortAscending(bool ascending);

    std::optional<QString> locationBuckets() const;
    void setLocationBuckets(const QString &json);
    bool locationBucketsVisible() const;      // default false
    void setLocationBucketsVisible(bool visible);
    bool locationBucketSortAscending() const; // default true
    void setLocationBucketSortAscending(bool ascending);

    bool prependDate() const;                 // default true
    void setPrependDate(bool on);
    bool fileDateDragEnabled() const;         // default true
    void setFileDateDragEnabled(bool on);
    bool fileDateDragConfirm() const;         // default true
    void setFileDateDragConfirm(bool on);
    qint64 fileDateDragOffsetSeconds() const; // default 0
    void setFileDateDragOffsetSeconds(qint64 seconds);
    bool locationPreserveModified() const;    // default true
    void setLocationPreserveModified(bool on);
    bool writeExifTitleCaption() const;       // default true
    void setWriteExifTitleCaption(bool on);

    QString aiModel() const;                  // default "claude-sonnet-4-20250514"
    void setAiModel(const QString &model);
    bool aiInteractiveMode() const;           // default false
    void setAiInteractiveMode(bool on);
    bool aiHumanReadableNames() const;        // default true
    void setAiHumanReadableNames(bool on);
    qint64 aiImageQuality() const;            // default 1024
    void setAiImageQuality(qint64 pixels);
    qint64 aiBatchSize() const;               // default 20
    void setAiBatchSize(qint64 size);
    QString aiProvider() const;               // "anthropic" (default) or "openai-compatible"
    void setAiProvider(const QString &provider);
    QString aiServerUrl() const;              // default "http://127.0.0.1:11434/v1"
    void setAiServerUrl(const QString &url);
    QString aiServerModel() const;            // default empty: none chosen yet
    void setAiServerModel(const QString &model);
    std::optional<QString> personProfiles() const;
    void setPersonProfiles(const std::optional<QString> &json); // nullopt removes the key

    // Generic text operations, for the API key's one-time move out of the store.
    std::optional<QString> getString(const QString &key) const;
    QCoro::Task<> remove(const QString &key);

private:
    QVariant value(const QString &key) const;
    void put(const QString &key, const QVariant &value);
    void drop(const QString &key);
    void migrateBookmarks();

    std::shared_ptr<PreferenceStore> m_store;
    QVariantMap m_values;
    bool m_initialised = false;
};

// The process-wide instance every part of the program uses.
PreferencesService &preferencesService();

} // namespace tarvik
