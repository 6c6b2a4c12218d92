#include "host/settings_preference_store.h"

#include <QCoroFuture>
#include <QSettings>
#include <QStandardPaths>
#include <QtConcurrent>

#include <stdexcept>

namespace tarvik {

namespace {

const QString kText = QStringLiteral("text");
const QString kInteger = QStringLiteral("integer");
const QString kBoolean = QStringLiteral("boolean");

QString groupFor(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return kBoolean;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return kInteger;
    default:
        return kText;
    }
}

// Turns one stored text back into its typed value; nullopt for an entry that
// does not parse as its group's type (a hand edit), which then reads as absent.
std::optional<QVariant> typed(const QString &group, const QVariant &stored)
{
    if (group == kInteger) {
        bool ok = false;
        const qint64 number = stored.toString().toLongLong(&ok);
        return ok ? std::optional<QVariant>(number) : std::nullopt;
    }
    if (group == kBoolean) {
        const QString text = stored.toString();
        if (text == QLatin1String("true"))
            return QVariant(true);
        if (text == QLatin1String("false"))
            return QVariant(false);
        return std::nullopt;
    }
    if (stored.metaType().id() != QMetaType::QString)
        return std::nullopt; // a list or byte array that a hand edit left behind
    return stored;
}

void removeEverywhere(QSettings &settings, const QString &key)
{
    for (const QString &group : {kText, kInteger, kBoolean})
        settings.remove(group + QLatin1Char('/') + key);
}

struct LoadResult
{
    QVariantMap values;
    bool readable = true;
};

} // namespace

SettingsPreferenceStore::SettingsPreferenceStore() : SettingsPreferenceStore(defaultFileName()) {}

SettingsPreferenceStore::SettingsPreferenceStore(QString filePath) : m_path(std::move(filePath))
{
    m_pool.setMaxThreadCount(1); // one thread keeps the writes in the order issued
    m_pool.setExpiryTimeout(-1);
}

SettingsPreferenceStore::~SettingsPreferenceStore()
{
    waitForPendingWrites();
}

QString SettingsPreferenceStore::defaultFileName()
{
    // Where QSettings keeps the user's settings of organisation and application
    // "Tarvik" on Linux (its native format there is this INI file).
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Tarvik/Tarvik.conf");
}

QCoro::Task<QVariantMap> SettingsPreferenceStore::loadAll()
{
    const QString path = m_path;
    // The future is a named local: GCC 12 mishandles lambda temporaries inside a
    // co_await expression (their captures are destroyed twice).
    QFuture<LoadResult> loading = QtConcurrent::run(&m_pool, [path] {
        LoadResult loaded;
        QSettings settings(path, QSettings::IniFormat);
        if (settings.status() != QSettings::NoError) {
            loaded.readable = false;
            return loaded;
        }
        // Later groups win, so a key that a hand edit left in two groups still
        // reads as one value.
        for (const QString &group : {kText, kInteger, kBoolean}) {
            settings.beginGroup(group);
            const QStringList keys = settings.childKeys();
            for (const QString &key : keys) {
                if (const auto value = typed(group, settings.value(key)))
                    loaded.values.insert(key, *value);
            }
            settings.endGroup();
        }
        return loaded;
    });
    const LoadResult result = co_await loading;
    if (!result.readable) {
        m_readOnly = true;
        throw std::runtime_error("The settings file could not be read.");
    }
    co_return result.values;
}

void SettingsPreferenceStore::write(const QString &key, const QVariant &value)
{
    if (m_readOnly)
        return;
    const QString path = m_path;
    const QString group = groupFor(value);
    const QVariant stored = group == kText ? QVariant(value.toString()) : value;
    // Not awaited: the in-memory copy is already the truth for readers.
    (void)QtConcurrent::run(&m_pool, [path, key, group, stored] {
        QSettings settings(path, QSettings::IniFormat);
        removeEverywhere(settings, key);
        settings.setValue(group + QLatin1Char('/') + key, stored);
        settings.sync();
    });
}

QCoro::Task<> SettingsPreferenceStore::remove(const QString &key)
{
    if (m_readOnly)
        co_return;
    const QString path = m_path;
    QFuture<void> removing = QtConcurrent::run(&m_pool, [path, key] {
        QSettings settings(path, QSettings::IniFormat);
        removeEverywhere(settings, key);
        settings.sync();
    });
    co_await removing;
}

void SettingsPreferenceStore::waitForPendingWrites()
{
    m_pool.waitForDone();
}

} // namespace tarvik
