/*
 * Settings live in a map, and changes are logged as they happen. QCoro tasks start at once, so
 * remove() takes effect when called, while a failed load throws when awaited.
 */
#include "support/memory_preference_store.h"

#include <stdexcept>

using namespace tarvik;

QCoro::Task<QVariantMap> MemoryPreferenceStore::loadAll()
{
    if (m_failLoad)
        throw std::runtime_error("store unreadable");
    QVariantMap copy = m_entries; // QCoro moves from what co_return names
    co_return copy;
}

void MemoryPreferenceStore::write(const QString &key, const QVariant &value)
{
    m_entries.insert(key, value);
    m_log.append(QStringLiteral("write ") + key);
}

QCoro::Task<> MemoryPreferenceStore::remove(const QString &key)
{
    m_entries.remove(key);
    m_log.append(QStringLiteral("remove ") + key);
    co_return;
}
