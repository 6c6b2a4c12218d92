#pragma once

#include "app/app_theme_mode.h"
#include "services/ai/api_key_service.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace tarvik {

class AiServerSettingsState;
class PreferencesService;

// The settings window's state and what each of its controls does. Every change
// is stored at once; the window only shows this state and forwards the user's
// choices. The theme, thumbnail size, model and identification switch are read
// afresh where they live, the other settings are copied when the window opens.
class SettingsState : public QObject
{
    Q_OBJECT
public:
    struct OffsetChoice
    {
        qint64 seconds;
        QString label;
    };
    struct ModelChoice
    {
        QString label;
        QString identifier;
    };

    static QList<OffsetChoice> offsetChoices();
    static QList<ModelChoice> modelChoices();
    // "Sonnet", "Opus" or "Haiku" by what the identifier contains, else itself.
    static QString modelDisplayName(const QString &identifier);
    static QString keyConsoleAddress();

    SettingsState(PreferencesService &preferences, ApiKeyService &keys,
                  QObject *parent = nullptr);

    // Asks the credential store whether a key is saved; `changed` follows.
    void checkApiKey();

    AppThemeMode theme() const;
    void setTheme(AppThemeMode mode);
    qint64 thumbnailScale() const;
    void setThumbnailScale(qint64 scale);

    bool prependDate() const { return m_prependDate; }
    void setPrependDate(bool on);
    bool fileDateDragEnabled() const { return m_fileDateDragEnabled; }
    void setFileDateDragEnabled(bool on);
    bool fileDateDragConfirm() const { return m_fileDateDragConfirm; }
    void setFileDateDragConfirm(bool on);
    qint64 fileDateDragOffsetSeconds() const { return m_fileDateDragOffsetSeconds; }
    // The choice to show: the stored offset's, or "No offset" for any other value.
    int offsetChoiceIndex() const;
    void setFileDateDragOffsetSeconds(qint64 seconds);
    bool locationPreserveModified() const { return m_locationPreserveModified; }
    void setLocationPreserveModified(bool on);
    bool writeExifTitleCaption() const { return m_writeExifTitleCaption; }
    void setWriteExifTitleCaption(bool on);

    QString model() const;
    int modelChoiceIndex() const; // -1 for an identifier outside the choices
    void setModel(const QString &identifier);
    bool interactiveMode() const;
    void setInteractiveMode(bool on);

    // Where AI naming sends the photos; owned by this state.
    AiServerSettingsState *server() const { return m_server; }

    int peopleCount() const;
    void clearPeople();

    bool apiKeySaved() const { return m_apiKeySaved; }
    // Why the key could not be stored or removed, when that is the last word.
    const std::optional<QString> &apiKeyProblem() const { return m_apiKeyProblem; }
    // The key field's text, after every keystroke or paste.
    void apiKeyTextChanged(const QString &text);
    void removeApiKey();

Q_SIGNALS:
    void changed();
    // The key is gone after the bin button; the field is to be emptied.
    void apiKeyRemoved();

private:
    void applyKeyStatus(const ApiKeyStatus &status);

    PreferencesService &m_preferences;
    ApiKeyService &m_keys;
    AiServerSettingsState *m_server;
    bool m_prependDate;
    bool m_fileDateDragEnabled;
    bool m_fileDateDragConfirm;
    qint64 m_fileDateDragOffsetSeconds;
    bool m_locationPreserveModified;
    bool m_writeExifTitleCaption;
    bool m_apiKeySaved = false;
    std::optional<QString> m_apiKeyProblem;
};

} // namespace tarvik
