/*
 * Backs the settings controls with the preferences, the key store and the app-wide notifiers. A
 * setter stores its value and then emits changed(), upon which listeners read the getters again.
 * Some getters return copies taken at construction, others ask the preferences each time. Key
 * operations are asynchronous, and their answers all pass through applyKeyStatus.
 */
#include "screens/settings_state.h"

#include "app/app_notifiers.h"
#include "screens/ai_server_settings_state.h"
#include "models/json_list.h"
#include "services/platform/preferences_service.h"

#include <QCoroTask>

namespace tarvik {

// The copies are taken once, so a later write made straight to the preferences does not show in
// their getters. The server state is a child of this object and is deleted with it.
SettingsState::SettingsState(PreferencesService &preferences, ApiKeyService &keys,
                             QObject *parent)
    : QObject(parent),
      m_preferences(preferences),
      m_keys(keys),
      m_server(new AiServerSettingsState(preferences, compatibleServerKeyService(), this)),
      m_prependDate(preferences.prependDate()),
      m_fileDateDragEnabled(preferences.fileDateDragEnabled()),
      m_fileDateDragConfirm(preferences.fileDateDragConfirm()),
      m_fileDateDragOffsetSeconds(preferences.fileDateDragOffsetSeconds()),
      m_locationPreserveModified(preferences.locationPreserveModified()),
      m_writeExifTitleCaption(preferences.writeExifTitleCaption())
{
}

QList<SettingsState::OffsetChoice> SettingsState::offsetChoices()
{
    // Seconds are what gets stored, so entries can be reordered without changing a saved setting;
    // only the index from offsetChoiceIndex moves.
    return {{-86400, tr("-1 day")},    {-3600, tr("-1 hour")},   {-60, tr("-1 minute")},
            {-1, tr("-1 second")},     {0, tr("No offset")},     {1, tr("+1 second")},
            {60, tr("+1 minute")},     {3600, tr("+1 hour")},    {86400, tr("+1 day")}};
}

QList<SettingsState::ModelChoice> SettingsState::modelChoices()
{
    // The labels are for show; modelChoiceIndex compares the identifiers exactly with the stored
    // one.
    return {{tr("Sonnet"), QStringLiteral("claude-sonnet-4-20250514")},
            {tr("Opus"), QStringLiteral("claude-opus-4-20250514")},
            {tr("Haiku"), QStringLiteral("claude-haiku-3-5-20241022")}};
}

QString SettingsState::modelDisplayName(const QString &identifier)
{
    // The match is case-sensitive and the first hit wins. "claude-opus-4-20250514" gives "Opus",
    // and an identifier with none of the three words is shown as it is.
    if (identifier.contains(QLatin1String("sonnet")))
        return tr("Sonnet");
    if (identifier.contains(QLatin1String("opus")))
        return tr("Opus");
    if (identifier.contains(QLatin1String("haiku")))
        return tr("Haiku");
    return identifier;
}

QString SettingsState::keyConsoleAddress()
{
    return QStringLiteral("https://console.anthropic.com/settings/keys");
}

void SettingsState::checkApiKey()
{
    // Passing this as the context means the callback is not run if the window's state is gone
    // before the answer comes.
    QCoro::connect(m_keys.status(), this, [this](const ApiKeyStatus &status) {
        applyKeyStatus(status);
    });
}

AppThemeMode SettingsState::theme() const
{
    return themeNotifier().value();
}

void SettingsState::setTheme(AppThemeMode mode)
{
    // The theme is stored by name, but theme() reads the notifier, so the notifier must hold the
    // new mode before changed() makes listeners ask.
    m_preferences.setAppTheme(AppThemeModes::name(mode));
    themeNotifier().setValue(mode);
    Q_EMIT changed();
}

qint64 SettingsState::thumbnailScale() const
{
    return m_preferences.thumbnailScale();
}

void SettingsState::setThumbnailScale(qint64 scale)
{
    // Here the getter reads the preferences; the notifier passes the new scale on to its own
    // listeners.
    m_preferences.setThumbnailScale(scale);
    thumbnailScaleNotifier().setValue(scale);
    Q_EMIT changed();
}

void SettingsState::setPrependDate(bool on)
{
    // The copy is updated before the signal, because listeners read it back through the getter.
    // The other setters with a copied value follow the same order.
    m_prependDate = on;
    m_preferences.setPrependDate(on);
    Q_EMIT changed();
}

void SettingsState::setFileDateDragEnabled(bool on)
{
    m_fileDateDragEnabled = on;
    m_preferences.setFileDateDragEnabled(on);
    Q_EMIT changed();
}

void SettingsState::setFileDateDragConfirm(bool on)
{
    m_fileDateDragConfirm = on;
    m_preferences.setFileDateDragConfirm(on);
    Q_EMIT changed();
}

int SettingsState::offsetChoiceIndex() const
{
    const QList<OffsetChoice> choices = offsetChoices();
    // Remembers where the zero entry is while searching, so no position is hard-coded. A stored 60
    // returns index 6; a stored 7200 matches nothing and returns 4, the index of "No offset".
    int noOffset = 0;
    for (int i = 0; i < choices.size(); ++i) {
        if (choices[i].seconds == m_fileDateDragOffsetSeconds)
            return i;
        if (choices[i].seconds == 0)
            noOffset = i;
    }
    return noOffset;
}

void SettingsState::setFileDateDragOffsetSeconds(qint64 seconds)
{
    // Any number is accepted, not just the listed ones; offsetChoiceIndex deals with the others.
    m_fileDateDragOffsetSeconds = seconds;
    m_preferences.setFileDateDragOffsetSeconds(seconds);
    Q_EMIT changed();
}

void SettingsState::setLocationPreserveModified(bool on)
{
    m_locationPreserveModified = on;
    m_preferences.setLocationPreserveModified(on);
    Q_EMIT changed();
}

void SettingsState::setWriteExifTitleCaption(bool on)
{
    m_writeExifTitleCaption = on;
    m_preferences.setWriteExifTitleCaption(on);
    Q_EMIT changed();
}

QString SettingsState::model() const
{
    return m_preferences.aiModel();
}

int SettingsState::modelChoiceIndex() const
{
    const QString current = model();
    const QList<ModelChoice> choices = modelChoices();
    for (int i = 0; i < choices.size(); ++i) {
        if (choices[i].identifier == current)
            return i;
    }
    return -1;
}

void SettingsState::setModel(const QString &identifier)
{
    // The identifier is not checked against modelChoices(), which is why modelChoiceIndex can find
    // no match.
    m_preferences.setAiModel(identifier);
    Q_EMIT changed();
}

bool SettingsState::interactiveMode() const
{
    return m_preferences.aiInteractiveMode();
}

void SettingsState::setInteractiveMode(bool on)
{
    m_preferences.setAiInteractiveMode(on);
    Q_EMIT changed();
}

int SettingsState::peopleCount() const
{
    // Counted from the stored JSON on each call, so it follows clearPeople without a copy to
    // reset.
    return int(JsonList::count(m_preferences.personProfiles()));
}

void SettingsState::clearPeople()
{
    m_preferences.setPersonProfiles(std::nullopt);
    Q_EMIT changed();
}

void SettingsState::apiKeyTextChanged(const QString &text)
{
    // Text of nothing but spaces counts as empty and deletes the stored key. Typing "ab" starts
    // two writes, first "a" and then "ab".
    const QString key = text.trimmed();
    QCoro::Task<ApiKeyStatus> writing = key.isEmpty() ? m_keys.deleteApiKey()
                                                      : m_keys.setApiKey(key);
    // Writes are applied in order and each answer tells what the store holds after
    // the newest write done so far, so the last answer is always the current one.
    QCoro::connect(std::move(writing), this, [this](const ApiKeyStatus &status) {
        applyKeyStatus(status);
    });
}

void SettingsState::removeApiKey()
{
    // The status is applied before the signal, so a listener already sees apiKeySaved() as false.
    // If the store still holds the key, no signal is sent and the field keeps its text. Emptying
    // the field by hand deletes the key without this signal.
    QCoro::connect(m_keys.deleteApiKey(), this, [this](const ApiKeyStatus &status) {
        applyKeyStatus(status);
        if (!status.saved)
            Q_EMIT apiKeyRemoved();
    });
}

void SettingsState::applyKeyStatus(const ApiKeyStatus &status)
{
    // Both fields are overwritten each time, so an earlier problem disappears with the first
    // answer that carries none.
    m_apiKeySaved = status.saved;
    m_apiKeyProblem = status.problem;
    Q_EMIT changed();
}

} // namespace tarvik
