#pragma once

#include <QCoroTask>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace tarvik {

// The platform's persistent typed key-value store, registered by the host.
// Values are QString, qint64 or bool, and come back from loadAll() with the type
// they were written with.
class PreferenceStore
{
public:
    virtual ~PreferenceStore() = default;

    // Every stored entry. Throws std::runtime_error when the store cannot be read;
    // the caller then runs on defaults.
    virtual QCoro::Task<QVariantMap> loadAll() = 0;
    // Persists in the background, in the order issued; callers never wait.
    virtual void write(const QString &key, const QVariant &value) = 0;
    // Completes once the removal is persisted; queued behind earlier writes.
    virtual QCoro::Task<> remove(const QString &key) = 0;
};

} // namespace tarvik
