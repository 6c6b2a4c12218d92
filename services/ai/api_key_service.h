#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

namespace tarvik {

class PreferencesService;

// What the credential store holds after a write or a check: whether a key is
// saved and, when the store could not be used, why. The reason never contains
// the key.
struct ApiKeyStatus
{
    bool saved = false;
    std::optional<QString> problem;
};

// The one place where the AI provider's key is read and written. It lives in
// the desktop's credential store (Secret Service, or KWallet where that runs)
// under service "Tarvik", account "anthropic_api_key", where the command line
// looks for it too. Older releases kept the key as a preference; the first read
// that finds it only there moves it into the store.
//
// Writes are applied one at a time in the order issued, and a write still
// waiting when a newer one arrives is skipped: after fast typing the last text
// is the one stored, never an older one that finished late. Every caller of a
// skipped write is answered with the outcome of the write that replaced it.
class ApiKeyService : public QObject
{
    Q_OBJECT
public:
    // `account` names the entry; only the hosted service's key ever lived in
    // the preferences, so the move from there concerns that account alone.
    explicit ApiKeyService(PreferencesService &preferences,
                           QString serviceName = QStringLiteral("Tarvik"),
                           QObject *parent = nullptr,
                           QString account = QStringLiteral("anthropic_api_key"));

    // Absent when no key is stored or the store cannot be reached.
    QCoro::Task<std::optional<QString>> getApiKey();
    QCoro::Task<bool> hasApiKey();
    // hasApiKey(), with the reason when the store cannot be reached.
    QCoro::Task<ApiKeyStatus> status();
    // `key` comes without surrounding whitespace and is not empty.
    QCoro::Task<ApiKeyStatus> setApiKey(const QString &key);
    QCoro::Task<ApiKeyStatus> deleteApiKey();

    static QString account();
    // The optional key of a chat-completions server the user runs or chose.
    static QString compatibleServerAccount();

Q_SIGNALS:
    // A write finished; waiting callers check whether it covered theirs.
    void writeApplied();

private:
    struct Read
    {
        std::optional<QString> key;
        std::optional<QString> problem;
    };

    QCoro::Task<Read> read();
    QCoro::Task<ApiKeyStatus> write(std::optional<QString> key);
    QCoro::Task<ApiKeyStatus> store(const QString &key);
    QCoro::Task<ApiKeyStatus> erase();
    QCoro::Task<> writesSettled();

    PreferencesService &m_preferences;
    QString m_serviceName;
    QString m_account;
    quint64 m_issued = 0;
    quint64 m_applied = 0;
    bool m_writing = false;
    std::optional<QString> m_pending;
    ApiKeyStatus m_lastStatus;
};

// The process-wide instance, on preferencesService().
ApiKeyService &apiKeyService();
// The same for the chat-completions server's key.
ApiKeyService &compatibleServerKeyService();

} // namespace tarvik
