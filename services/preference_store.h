#pragma once

#include <QCoroTask>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// The platform's persistent typed key-value store, registered by the host.
// Values are QString, qint64 or bool.
class PreferenceStore
{
public:
    virtual ~PreferenceStore() = default;

    virtual QCoro::Task<QVariantMap> loadAll() = 0;
    // Persists in the background, in the order issued; callers never wait.
    virtual void write(const QString &key, const QVariant &value) = 0;
    virtual QCoro::Task<> remove(const QString &key) = 0;
};
