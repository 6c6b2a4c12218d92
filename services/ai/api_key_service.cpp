#include "services/ai/api_key_service.h"

#include "services/platform/preferences_service.h"

#include <QCoroSignal>

#include <qt6keychain/keychain.h>

#include <utility>

namespace tarvik {

namespace {

// Where releases before the credential store kept the key.
const QString kLegacyPreference = QStringLiteral("anthropic_api_key");

// Why the store could not be used, in words for the settings' note line. The
// store's own text is passed on only when it cannot carry the key.
QString reason(const QKeychain::Job &job, const QString &secret = {})
{
    QString detail = job.errorString().simplified();
    if (!secret.isEmpty() && detail.contains(secret))
        detail.clear();
    switch (job.error()) {
    case QKeychain::NoBackendAvailable:
        return ApiKeyService::tr("no credential store is running (such as GNOME Keyring or "
                                 "KWallet)");
    case QKeychain::OtherError:
        // What the Secret Service client reports when no session bus or no
        // service answers.
        return detail.isEmpty()
            ? ApiKeyService::tr("no credential store could be reached")
            : ApiKeyService::tr("no credential store could be reached (%1)").arg(detail);
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        return ApiKeyService::tr("the credential store refused access");
    default:
        return detail.isEmpty() ? ApiKeyService::tr("the credential store reported an error")
                                : detail;
    }
}

// Whether a store that failed to delete may still hold the key: not when it
// could not be reached at all.
bool mayStillHoldKey(QKeychain::Error error)
{
    return error != QKeychain::NoBackendAvailable && error != QKeychain::OtherError;
}

} // namespace

ApiKeyService::ApiKeyService(PreferencesService &preferences, QString serviceName,
                             QObject *parent, QString account)
    : QObject(parent),
      m_preferences(preferences),
      m_serviceName(std::move(serviceName)),
      m_account(std::move(account))
{
}

QString ApiKeyService::account()
{
    return QStringLiteral("anthropic_api_key");
}

QString ApiKeyService::compatibleServerAccount()
{
    return QStringLiteral("compatible_server_api_key");
}

QCoro::Task<ApiKeyService::Read> ApiKeyService::read()
{
    QCoro::Task<> settling = writesSettled();
    co_await settling;
    QKeychain::ReadPasswordJob job(m_serviceName);
    job.setAutoDelete(false);
    job.setKey(m_account);
    job.start();
    co_await qCoro(&job, &QKeychain::Job::finished);
    if (job.error() == QKeychain::NoError) {
        const QString key = job.textData();
        co_return Read{key.isEmpty() ? std::nullopt : std::optional<QString>(key), {}};
    }
    if (job.error() != QKeychain::EntryNotFound)
        co_return Read{{}, tr("The API key cannot be stored: %1").arg(reason(job))};

    // Only an older release's preference may still hold it: move it into the store.
    // A key that cannot be moved stays where it is rather than being lost.
    const std::optional<QString> legacy = m_account == account()
                                              ? m_preferences.getString(kLegacyPreference)
                                              : std::nullopt;
    if (!legacy || legacy->trimmed().isEmpty())
        co_return Read{};
    const QString key = legacy->trimmed();
    QCoro::Task<ApiKeyStatus> moving = write(key);
    const ApiKeyStatus moved = co_await moving;
    if (moved.problem)
        co_return Read{{}, moved.problem};
    co_return Read{key, {}};
}

QCoro::Task<std::optional<QString>> ApiKeyService::getApiKey()
{
    QCoro::Task<Read> reading = read(); // named, as in write()
    const Read found = co_await reading;
    co_return found.key;
}

QCoro::Task<bool> ApiKeyService::hasApiKey()
{
    QCoro::Task<Read> reading = read(); // named, as in write()
    const Read found = co_await reading;
    co_return found.key.has_value();
}

QCoro::Task<ApiKeyStatus> ApiKeyService::status()
{
    QCoro::Task<Read> reading = read(); // named, as in write()
    const Read found = co_await reading;
    co_return ApiKeyStatus{found.key.has_value(), found.problem};
}

QCoro::Task<ApiKeyStatus> ApiKeyService::setApiKey(const QString &key)
{
    return write(key);
}

QCoro::Task<ApiKeyStatus> ApiKeyService::deleteApiKey()
{
    return write(std::nullopt);
}

QCoro::Task<ApiKeyStatus> ApiKeyService::write(std::optional<QString> key)
{
    const quint64 ticket = ++m_issued;
    m_pending = std::move(key);
    if (m_writing) {
        // The running writer picks up the newest pending value when it is done.
        while (m_applied < ticket)
            co_await qCoro(this, &ApiKeyService::writeApplied);
        co_return ApiKeyStatus(m_lastStatus);
    }
    m_writing = true;
    while (m_applied < m_issued) {
        const quint64 covered = m_issued;
        const std::optional<QString> value = std::exchange(m_pending, std::nullopt);
        // Named: GCC 12 mishandles temporaries that live across a suspension.
        QCoro::Task<ApiKeyStatus> writing = value ? store(*value) : erase();
        m_lastStatus = co_await writing;
        m_applied = covered;
        Q_EMIT writeApplied();
    }
    m_writing = false;
    // A copy: QCoro moves from a non-const lvalue given to co_return, and every
    // later caller still needs this status.
    co_return ApiKeyStatus(m_lastStatus);
}

QCoro::Task<> ApiKeyService::writesSettled()
{
    const quint64 issued = m_issued;
    while (m_applied < issued)
        co_await qCoro(this, &ApiKeyService::writeApplied);
}

QCoro::Task<ApiKeyStatus> ApiKeyService::store(const QString &key)
{
    QKeychain::WritePasswordJob job(m_serviceName);
    job.setAutoDelete(false);
    job.setKey(m_account);
    job.setTextData(key);
    job.start();
    co_await qCoro(&job, &QKeychain::Job::finished);
    if (job.error() != QKeychain::NoError) {
        // Whatever was stored before stays; the caller learns that this key is not.
        co_return ApiKeyStatus{false,
                               tr("The API key cannot be stored: %1").arg(reason(job, key))};
    }
    if (m_account == account() && m_preferences.getString(kLegacyPreference)) {
        QCoro::Task<> removing = m_preferences.remove(kLegacyPreference);
        co_await removing;
    }
    co_return ApiKeyStatus{true, {}};
}

QCoro::Task<ApiKeyStatus> ApiKeyService::erase()
{
    // The old preference goes whatever the store says: the user asked for no key.
    if (m_account == account() && m_preferences.getString(kLegacyPreference)) {
        QCoro::Task<> removing = m_preferences.remove(kLegacyPreference);
        co_await removing;
    }
    QKeychain::DeletePasswordJob job(m_serviceName);
    job.setAutoDelete(false);
    job.setKey(m_account);
    job.start();
    co_await qCoro(&job, &QKeychain::Job::finished);
    if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound)
        co_return ApiKeyStatus{mayStillHoldKey(job.error()),
                               tr("The API key cannot be removed: %1").arg(reason(job))};
    co_return ApiKeyStatus{false, {}};
}

ApiKeyService &apiKeyService()
{
    static ApiKeyService service(preferencesService());
    return service;
}

ApiKeyService &compatibleServerKeyService()
{
    static ApiKeyService service(preferencesService(), QStringLiteral("Tarvik"), nullptr,
                                 ApiKeyService::compatibleServerAccount());
    return service;
}

} // namespace tarvik
