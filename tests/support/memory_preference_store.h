#pragma once

#include "services/platform/preference_store.h"

#include <QStringList>

using namespace tarvik;

// A preference store in memory, for tests of code that reads and writes settings.
// It records every write and removal in order, and can be told to fail its load.
class MemoryPreferenceStore : public PreferenceStore
{
public:
    explicit MemoryPreferenceStore(QVariantMap entries = {}) : m_entries(std::move(entries)) {}

    QCoro::Task<QVariantMap> loadAll() override;
    void write(const QString &key, const QVariant &value) override;
    QCoro::Task<> remove(const QString &key) override;

    const QVariantMap &entries() const { return m_entries; }
    // "write key" and "remove key", in the order issued.
    const QStringList &log() const { return m_log; }
    void failLoad() { m_failLoad = true; }

private:
    QVariantMap m_entries;
    QStringList m_log;
    bool m_failLoad = false;
};
