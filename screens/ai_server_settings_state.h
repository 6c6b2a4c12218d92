#pragma once

#include "services/ai/api_key_service.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <stop_token>

namespace tarvik {

class PreferencesService;

// The settings' choice of where AI naming sends the photos: the hosted
// service, or a chat-completions server (a model on the user's own machine or
// one they chose) with its address, model and optional key. Every change is
// stored at once, like the rest of the settings.
class AiServerSettingsState : public QObject
{
    Q_OBJECT
public:
    struct ProviderChoice
    {
        QString label;
        QString identifier;
    };
    static QList<ProviderChoice> providerChoices(); // "Anthropic", "Local or compatible server"

    AiServerSettingsState(PreferencesService &preferences, ApiKeyService &serverKeys,
                          QObject *parent = nullptr);
    ~AiServerSettingsState() override;

    QString provider() const;
    bool local() const;
    int providerChoiceIndex() const;
    void setProvider(const QString &identifier);

    const QString &serverUrl() const { return m_serverUrl; }
    void setServerUrl(const QString &text);
    QString urlProblem() const; // empty for a usable address
    QString destinationLine() const; // "Photos are sent to 127.0.0.1"

    const QString &serverModel() const { return m_serverModel; }
    void setServerModel(const QString &name);
    // What the server lists (GET {base}/models); empty until it answered.
    const QStringList &models() const { return m_models; }
    const QString &modelsNote() const { return m_modelsNote; }
    // Asks the server for its models; `changed` follows the answer.
    void refreshModels();

    // Whether a key is saved for the server; asks the store.
    void checkKey();
    bool keySaved() const { return m_keySaved; }
    const std::optional<QString> &keyProblem() const { return m_keyProblem; }
    void keyTextChanged(const QString &text);
    void removeKey();

Q_SIGNALS:
    void changed();
    void keyRemoved();

private:
    void applyKeyStatus(const ApiKeyStatus &status);

    PreferencesService &m_preferences;
    ApiKeyService &m_keys;
    QString m_serverUrl;
    QString m_serverModel;
    QStringList m_models;
    QString m_modelsNote;
    bool m_keySaved = false;
    std::optional<QString> m_keyProblem;
    // Ends the listing under way when the address changes or the window goes.
    std::shared_ptr<std::stop_source> m_listing;
};

} // namespace tarvik
