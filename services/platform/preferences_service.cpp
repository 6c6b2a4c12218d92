/*
 * Keeps the settings in an in-memory map, with an optional store behind it. init() fills the map
 * from the store once and then brings the bookmark entry up to date. Getters look a key up through
 * value() and turn an absent entry into a default or nullopt. Setters go through put() or drop(),
 * which change the map first and then pass the change to the store, so a read straight after a
 * setter sees the new value.
 */
#include "services/platform/preferences_service.h"

#include <stdexcept>

namespace tarvik {

namespace {

// These strings are the keys the values are stored under: after changing one, an entry saved under
// the old key is no longer found and the setting reads as absent.
const QString kLastFolder = QStringLiteral("last_folder");
const QString kLastFolderBookmark = QStringLiteral("last_folder_bookmark");
const QString kBookmarkVersion = QStringLiteral("bookmark_version");
const QString kThumbnailScale = QStringLiteral("thumbnail_scale");
const QString kAppTheme = QStringLiteral("app_theme");
const QString kSortColumn = QStringLiteral("sort_column");
const QString kSortDirection = QStringLiteral("sort_direction");
const QString kDateBuckets = QStringLiteral("date_buckets");
const QString kBucketsVisible = QStringLiteral("buckets_visible");
const QString kBucketSortAscending = QStringLiteral("bucket_sort_ascending");
const QString kLocationBuckets = QStringLiteral("location_buckets");
const QString kLocationBucketsVisible = QStringLiteral("location_buckets_visible");
const QString kLocationBucketSortAscending = QStringLiteral("location_bucket_sort_ascending");
const QString kPrependDate = QStringLiteral("prepend_date");
const QString kFileDateDragEnabled = QStringLiteral("file_date_drag_enabled");
const QString kFileDateDragConfirm = QStringLiteral("file_date_drag_confirm");
const QString kFileDateDragOffsetSeconds = QStringLiteral("file_date_drag_offset_seconds");
const QString kLocationPreserveModified = QStringLiteral("location_preserve_modified");
const QString kWriteExifTitleCaption = QStringLiteral("write_exif_title_caption");
const QString kAiModel = QStringLiteral("ai_model");
const QString kAiInteractiveMode = QStringLiteral("ai_interactive_mode");
const QString kAiHumanReadableNames = QStringLiteral("ai_human_readable_names");
const QString kAiImageQuality = QStringLiteral("ai_image_quality");
const QString kAiBatchSize = QStringLiteral("ai_batch_size");
const QString kAiProvider = QStringLiteral("ai_provider");
const QString kAiServerUrl = QStringLiteral("ai_server_url");
const QString kAiServerModel = QStringLiteral("ai_server_model");
const QString kPersonProfiles = QStringLiteral("person_profiles");

} // namespace

QCoro::Task<> PreferencesService::init(std::shared_ptr<PreferenceStore> store)
{
    if (m_initialised)
        throw std::logic_error("PreferencesService::init called twice");
    // Set before the first wait, so a second call is refused even while loadAll() is still
    // pending.
    m_initialised = true;
    m_store = std::move(store);
    if (m_store) {
        // If loadAll() throws, the exception goes on to the caller and the migration is skipped.
        // m_store is already set by then, so later setters still write to it.
        const QVariantMap loaded = co_await m_store->loadAll();
        // Merges instead of assigning: a loaded entry replaces a value set earlier in memory,
        // while keys the store lacks keep theirs.
        for (auto it = loaded.cbegin(); it != loaded.cend(); ++it)
            m_values.insert(it.key(), it.value());
    }
    // Must follow the load, because it reads the version from the map: run earlier, it would find
    // none and drop a current bookmark.
    migrateBookmarks();
}

void PreferencesService::migrateBookmarks()
{
    // An absent version counts as 1, so the bookmark is dropped and 2 is written. The next start
    // loads 2, and 2 < 2 is false, so a bookmark saved since then stays.
    const qint64 version = value(kBookmarkVersion).isValid()
        ? value(kBookmarkVersion).toLongLong() : 1;
    if (version < 2) {
        // The removal is issued before the new version, and the store keeps that order. An
        // interruption between the two repeats the removal next time instead of leaving an old
        // bookmark marked as current.
        drop(kLastFolderBookmark);
        put(kBookmarkVersion, qint64(2));
    }
}

// Gives an invalid QVariant for an absent key, which lets the helpers below tell it from a stored
// false, 0 or empty text.
QVariant PreferencesService::value(const QString &key) const
{
    return m_values.value(key);
}

// The value must hold a QString, qint64 or bool, the types the store takes. That is why the
// migration writes qint64(2): a plain 2 would make an int.
void PreferencesService::put(const QString &key, const QVariant &value)
{
    m_values.insert(key, value);
    if (m_store)
        m_store->write(key, value);
}

// The store's task is discarded, so its completion or failure does not reach the setter's caller;
// remove() is the variant that awaits it.
void PreferencesService::drop(const QString &key)
{
    m_values.remove(key);
    if (m_store)
        m_store->remove(key); // not awaited: setters never wait
}

namespace {

std::optional<QString> optionalText(const QVariant &v)
{
    if (!v.isValid())
        return std::nullopt;
    return v.toString();
}

// The fallback stands in for an absent entry only: a stored false with fallback true gives false.
bool boolOr(const QVariant &v, bool fallback)
{
    return v.isValid() ? v.toBool() : fallback;
}

// A stored text that is not a number gives 0 from toLongLong(), not the fallback.
qint64 intOr(const QVariant &v, qint64 fallback)
{
    return v.isValid() ? v.toLongLong() : fallback;
}

} // namespace

std::optional<QString> PreferencesService::lastFolder() const { return optionalText(value(kLastFolder)); }
void PreferencesService::setLastFolder(const std::optional<QString> &path)
{
    // Tests whether a path was given, not whether it has text: an empty string is stored, and only
    // nullopt removes the key.
    path ? put(kLastFolder, *path) : drop(kLastFolder);
}
std::optional<QString> PreferencesService::lastFolderBookmark() const
{
    return optionalText(value(kLastFolderBookmark));
}
void PreferencesService::setLastFolderBookmark(const std::optional<QString> &bookmark)
{
    bookmark ? put(kLastFolderBookmark, *bookmark) : drop(kLastFolderBookmark);
}

// A default is returned but not written to the store, so changing it here also changes what users
// see who never set the value.
qint64 PreferencesService::thumbnailScale() const { return intOr(value(kThumbnailScale), 1); }
void PreferencesService::setThumbnailScale(qint64 scale) { put(kThumbnailScale, scale); }
QString PreferencesService::appTheme() const
{
    return optionalText(value(kAppTheme)).value_or(QStringLiteral("system"));
}
void PreferencesService::setAppTheme(const QString &name) { put(kAppTheme, name); }
std::optional<QString> PreferencesService::sortColumn() const { return optionalText(value(kSortColumn)); }
void PreferencesService::setSortColumn(const QString &name) { put(kSortColumn, name); }
std::optional<QString> PreferencesService::sortDirection() const
{
    return optionalText(value(kSortDirection));
}
void PreferencesService::setSortDirection(const QString &name) { put(kSortDirection, name); }

std::optional<QString> PreferencesService::dateBuckets() const { return optionalText(value(kDateBuckets)); }
// The text is stored as given, without parsing, so its form is up to the caller.
void PreferencesService::setDateBuckets(const QString &json) { put(kDateBuckets, json); }
bool PreferencesService::bucketsVisible() const { return boolOr(value(kBucketsVisible), true); }
void PreferencesService::setBucketsVisible(bool visible) { put(kBucketsVisible, visible); }
bool PreferencesService::bucketSortAscending() const
{
    return boolOr(value(kBucketSortAscending), true);
}
void PreferencesService::setBucketSortAscending(bool ascending)
{
    put(kBucketSortAscending, ascending);
}

std::optional<QString> PreferencesService::locationBuckets() const
{
    return optionalText(value(kLocationBuckets));
}
void PreferencesService::setLocationBuckets(const QString &json) { put(kLocationBuckets, json); }
bool PreferencesService::locationBucketsVisible() const
{
    return boolOr(value(kLocationBucketsVisible), false);
}
void PreferencesService::setLocationBucketsVisible(bool visible)
{
    put(kLocationBucketsVisible, visible);
}
bool PreferencesService::locationBucketSortAscending() const
{
    return boolOr(value(kLocationBucketSortAscending), true);
}
void PreferencesService::setLocationBucketSortAscending(bool ascending)
{
    put(kLocationBucketSortAscending, ascending);
}

bool PreferencesService::prependDate() const { return boolOr(value(kPrependDate), true); }
void PreferencesService::setPrependDate(bool on) { put(kPrependDate, on); }
bool PreferencesService::fileDateDragEnabled() const
{
    return boolOr(value(kFileDateDragEnabled), true);
}
void PreferencesService::setFileDateDragEnabled(bool on) { put(kFileDateDragEnabled, on); }
bool PreferencesService::fileDateDragConfirm() const
{
    return boolOr(value(kFileDateDragConfirm), true);
}
void PreferencesService::setFileDateDragConfirm(bool on) { put(kFileDateDragConfirm, on); }
qint64 PreferencesService::fileDateDragOffsetSeconds() const
{
    return intOr(value(kFileDateDragOffsetSeconds), 0);
}
void PreferencesService::setFileDateDragOffsetSeconds(qint64 seconds)
{
    put(kFileDateDragOffsetSeconds, seconds);
}
bool PreferencesService::locationPreserveModified() const
{
    return boolOr(value(kLocationPreserveModified), true);
}
void PreferencesService::setLocationPreserveModified(bool on) { put(kLocationPreserveModified, on); }
bool PreferencesService::writeExifTitleCaption() const
{
    return boolOr(value(kWriteExifTitleCaption), true);
}
void PreferencesService::setWriteExifTitleCaption(bool on) { put(kWriteExifTitleCaption, on); }

QString PreferencesService::aiModel() const
{
    return optionalText(value(kAiModel)).value_or(QStringLiteral("claude-sonnet-4-20250514"));
}
void PreferencesService::setAiModel(const QString &model) { put(kAiModel, model); }
bool PreferencesService::aiInteractiveMode() const { return boolOr(value(kAiInteractiveMode), false); }
void PreferencesService::setAiInteractiveMode(bool on) { put(kAiInteractiveMode, on); }
bool PreferencesService::aiHumanReadableNames() const
{
    return boolOr(value(kAiHumanReadableNames), true);
}
void PreferencesService::setAiHumanReadableNames(bool on) { put(kAiHumanReadableNames, on); }
qint64 PreferencesService::aiImageQuality() const { return intOr(value(kAiImageQuality), 1024); }
void PreferencesService::setAiImageQuality(qint64 pixels) { put(kAiImageQuality, pixels); }
qint64 PreferencesService::aiBatchSize() const { return intOr(value(kAiBatchSize), 20); }
void PreferencesService::setAiBatchSize(qint64 size) { put(kAiBatchSize, size); }
QString PreferencesService::aiProvider() const
{
    const std::optional<QString> provider = optionalText(value(kAiProvider));
    // An absent entry compares unequal, so it ends as "anthropic", as does an unknown value: after
    // setAiProvider("other") the store holds "other", yet this returns "anthropic". The
    // dereference is reached only when the optional holds the matching text.
    return provider == QLatin1String("openai-compatible") ? *provider
                                                          : QStringLiteral("anthropic");
}
void PreferencesService::setAiProvider(const QString &provider) { put(kAiProvider, provider); }
QString PreferencesService::aiServerUrl() const
{
    return optionalText(value(kAiServerUrl)).value_or(QStringLiteral("http://127.0.0.1:11434/v1"));
}
void PreferencesService::setAiServerUrl(const QString &url) { put(kAiServerUrl, url); }
QString PreferencesService::aiServerModel() const
{
    return optionalText(value(kAiServerModel)).value_or(QString());
}
void PreferencesService::setAiServerModel(const QString &model) { put(kAiServerModel, model); }
std::optional<QString> PreferencesService::personProfiles() const
{
    return optionalText(value(kPersonProfiles));
}
void PreferencesService::setPersonProfiles(const std::optional<QString> &json)
{
    json ? put(kPersonProfiles, *json) : drop(kPersonProfiles);
}

std::optional<QString> PreferencesService::getString(const QString &key) const
{
    // Bypasses the typed defaults: with nothing stored, "ai_model" gives nullopt here while
    // aiModel() gives its default. A stored number comes back as text, 20 as "20".
    return optionalText(value(key));
}

QCoro::Task<> PreferencesService::remove(const QString &key)
{
    // Taken out of memory before the wait, so reads made meanwhile already find the key absent.
    m_values.remove(key);
    if (m_store)
        co_await m_store->remove(key);
}

PreferencesService &preferencesService()
{
    // Built on first use and without a store until init() is given one. The map has no lock, so
    // calls belong on one thread.
    static PreferencesService service;
    return service;
}

} // namespace tarvik
