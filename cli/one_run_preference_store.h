#pragma once

#include "services/platform/preference_store.h"

#include <memory>

namespace tarvik {

// The user's preferences as the command line sees them: read from the real store,
// with this run's overrides (--no-prefix, --keep-modified, ...) laid on top.
// Nothing is ever written back, so an override lasts for one run only and the
// command line never changes the window's settings.
class OneRunPreferenceStore : public PreferenceStore
{
public:
    // `stored` may be null (no store on this system): defaults and overrides only.
    OneRunPreferenceStore(std::shared_ptr<PreferenceStore> stored, QVariantMap overrides);

    QCoro::Task<QVariantMap> loadAll() override;
    void write(const QString &key, const QVariant &value) override;
    QCoro::Task<> remove(const QString &key) override;

    // The user's own store: the window's settings file.
    static std::shared_ptr<PreferenceStore> userStore();

private:
    std::shared_ptr<PreferenceStore> m_stored;
    QVariantMap m_overrides;
};

} // namespace tarvik
