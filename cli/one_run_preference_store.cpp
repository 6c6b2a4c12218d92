/*
 * Gives one run its preferences by loading the stored values, if there is a store, and laying the
 * overrides over them; write() and remove() do nothing.
 */
#include "cli/one_run_preference_store.h"

#include "host/settings_preference_store.h"

#include <exception>

namespace tarvik {

OneRunPreferenceStore::OneRunPreferenceStore(std::shared_ptr<PreferenceStore> stored,
                                             QVariantMap overrides)
    : m_stored(std::move(stored)), m_overrides(std::move(overrides))
{
}

QCoro::Task<QVariantMap> OneRunPreferenceStore::loadAll()
{
    QVariantMap values;
    if (m_stored) {
        try {
            values = co_await m_stored->loadAll();
        } catch (const std::exception &) {
            // An unreadable store means defaults, as in the window.
            values.clear();
        }
    }
    // This must follow the load, because insert() replaces the value of a key that is already
    // there: the last one in wins.
    for (auto it = m_overrides.cbegin(); it != m_overrides.cend(); ++it)
        values.insert(it.key(), it.value());
    co_return values;
}

// The value is dropped without an error, and a later loadAll() will not show it.
void OneRunPreferenceStore::write(const QString &, const QVariant &)
{
}

QCoro::Task<> OneRunPreferenceStore::remove(const QString &)
{
    co_return;
}

std::shared_ptr<PreferenceStore> OneRunPreferenceStore::userStore()
{
    return std::make_shared<SettingsPreferenceStore>(SettingsPreferenceStore::defaultFileName());
}

} // namespace tarvik
