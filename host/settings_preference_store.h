#pragma once

#include "services/platform/preference_store.h"

#include <QThreadPool>

#include <atomic>

namespace tarvik {

// The preference-store plug-in on QSettings: the user's config folder,
// organisation and application "Tarvik".
//
// The conf file keeps text only, so each entry lives in a group named after its
// type ("text", "integer", "boolean"); that is how a bool or a number comes back
// as what was written, and how the text "true" stays a text.
//
// Every file access runs on one worker thread of the store, in the order issued,
// so the UI never waits for the disk.
class SettingsPreferenceStore : public PreferenceStore
{
public:
    SettingsPreferenceStore();                    // the user's Tarvik settings
    explicit SettingsPreferenceStore(QString filePath);
    ~SettingsPreferenceStore() override;          // lets pending writes finish

    QString fileName() const { return m_path; }

    QCoro::Task<QVariantMap> loadAll() override;
    void write(const QString &key, const QVariant &value) override;
    QCoro::Task<> remove(const QString &key) override;

    // Blocks until every write issued so far is on disk (used at exit).
    void waitForPendingWrites();

    // The settings file of organisation and application "Tarvik" in the user's
    // config folder; the window's geometry is kept there as well.
    static QString defaultFileName();

private:
    QString m_path;
    QThreadPool m_pool;
    // Set when the file could not be read: writing would then replace settings
    // that were never loaded, so this run keeps its changes in memory only.
    std::atomic_bool m_readOnly = false;
};

} // namespace tarvik
