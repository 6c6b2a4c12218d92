/*
 * Holds the AI provider choice and the compatible server's address, model and key state, handing
 * edits to the preferences or the key service as they come in. Address and model are cached here,
 * while the provider is read from the preferences at every call. Model listings and key calls are
 * coroutines: their answers land in the members, then `changed` is emitted. Choosing the
 * compatible server starts a key check and a listing, and a listing that was stopped drops its
 * answer.
 */
#include "screens/ai_server_settings_state.h"

#include "services/ai/openai_compatible_service.h"
#include "services/platform/preferences_service.h"

#include <QCoroTask>
#include <QPointer>

namespace tarvik {

namespace {

const QString kCompatible = QStringLiteral("openai-compatible");

QCoro::Task<QStringList> listModels(QUrl base, ApiKeyService *keys,
                                    std::shared_ptr<std::stop_source> stop)
{
    QCoro::Task<std::optional<QString>> reading = keys->getApiKey();
    const std::optional<QString> key = co_await reading;
    // With no key stored the service gets an empty string. `server` lives in this coroutine's
    // frame, so it stays alive while the listing is awaited.
    const OpenAiCompatibleService server(base, key.value_or(QString()));
    QCoro::Task<QStringList> listing = server.listModels(stop->get_token());
    co_return co_await listing;
}

} // namespace

QList<AiServerSettingsState::ProviderChoice> AiServerSettingsState::providerChoices()
{
    return {{tr("Anthropic"), QStringLiteral("anthropic")},
            {tr("Local or compatible server"), kCompatible}};
}

AiServerSettingsState::AiServerSettingsState(PreferencesService &preferences,
                                             ApiKeyService &serverKeys, QObject *parent)
    : QObject(parent),
      m_preferences(preferences),
      m_keys(serverKeys),
      m_serverUrl(preferences.aiServerUrl()),
      m_serverModel(preferences.aiServerModel())
{
}

AiServerSettingsState::~AiServerSettingsState()
{
    // The listing task is detached and can outlive this object, so it is told to stop rather than
    // waited for.
    if (m_listing)
        m_listing->request_stop();
}

QString AiServerSettingsState::provider() const
{
    return m_preferences.aiProvider();
}

bool AiServerSettingsState::local() const
{
    return provider() == kCompatible;
}

int AiServerSettingsState::providerChoiceIndex() const
{
    // The numbers are positions in providerChoices(), so the two must keep the same order. An
    // identifier other than the compatible one gives 0.
    return local() ? 1 : 0;
}

void AiServerSettingsState::setProvider(const QString &identifier)
{
    m_preferences.setAiProvider(identifier);
    Q_EMIT changed();
    if (local()) {
        checkKey();
        refreshModels();
    }
}

void AiServerSettingsState::setServerUrl(const QString &text)
{
    m_serverUrl = text.trimmed();
    m_preferences.setAiServerUrl(m_serverUrl);
    // The names and the note came from the former address. The text is stored even when it does
    // not parse, and urlProblem() then says so.
    m_models.clear();
    m_modelsNote.clear();
    Q_EMIT changed();
}

QString AiServerSettingsState::urlProblem() const
{
    return OpenAiCompatibleService::parseBaseUrl(m_serverUrl)
               ? QString()
               : tr("Enter an http or https address, such as %1")
                     .arg(OpenAiCompatibleService::defaultBaseUrl());
}

QString AiServerSettingsState::destinationLine() const
{
    const std::optional<QUrl> url = OpenAiCompatibleService::parseBaseUrl(m_serverUrl);
    return url ? tr("Photos are sent to %1").arg(url->host()) : QString();
}

void AiServerSettingsState::setServerModel(const QString &name)
{
    m_serverModel = name.trimmed();
    m_preferences.setAiServerModel(m_serverModel);
    Q_EMIT changed();
}

void AiServerSettingsState::refreshModels()
{
    // A newer request replaces the one under way, even if the address turns out unusable just
    // below.
    if (m_listing)
        m_listing->request_stop();
    const std::optional<QUrl> base = OpenAiCompatibleService::parseBaseUrl(m_serverUrl);
    if (!base)
        return;
    // Each listing has its own stop source, so stopping an old one cannot stop the new one.
    m_listing = std::make_shared<std::stop_source>();
    m_modelsNote = tr("Asking the server for its models…");
    Q_EMIT changed();
    // The lambda captures nothing and takes these as parameters, because parameters are copied
    // into the coroutine frame while captures would die with the lambda object at its first
    // suspension.
    QPointer<AiServerSettingsState> self(this);
    const std::shared_ptr<std::stop_source> listing = m_listing;
    // The task owns copies of all it uses; `self` says whether the window is still there.
    [[maybe_unused]] QCoro::Task<> detached = [](QPointer<AiServerSettingsState> self, QUrl base,
                                                 ApiKeyService *keys,
                                                 std::shared_ptr<std::stop_source> listing)
        -> QCoro::Task<> {
        QStringList models;
        QString note;
        try {
            QCoro::Task<QStringList> asking = listModels(base, keys, listing);
            models = co_await asking;
            note = models.isEmpty() ? tr("The server lists no models; type the name") : QString();
        } catch (const std::exception &e) {
            note = tr("The server's list could not be had (%1); type the model's name")
                       .arg(QString::fromUtf8(e.what()));
        }
        // Success and failure both pass here. After a failure `models` is still empty, so the old
        // names are replaced by none and the note carries the error.
        if (!self || listing->stop_requested())
            co_return;
        self->m_models = models;
        self->m_modelsNote = note;
        Q_EMIT self->changed();
    }(self, *base, &m_keys, listing);
}

void AiServerSettingsState::checkKey()
{
    QCoro::connect(m_keys.status(), this,
                   [this](const ApiKeyStatus &status) { applyKeyStatus(status); });
}

void AiServerSettingsState::keyTextChanged(const QString &text)
{
    const QString key = text.trimmed();
    // Blank text deletes the stored key, so "  " clears it. Unlike removeKey(), this way does not
    // emit `keyRemoved`.
    QCoro::Task<ApiKeyStatus> writing = key.isEmpty() ? m_keys.deleteApiKey()
                                                      : m_keys.setApiKey(key);
    QCoro::connect(std::move(writing), this,
                   [this](const ApiKeyStatus &status) { applyKeyStatus(status); });
}

void AiServerSettingsState::removeKey()
{
    QCoro::connect(m_keys.deleteApiKey(), this, [this](const ApiKeyStatus &status) {
        applyKeyStatus(status);
        // If the status still reports a saved key, only `changed` goes out.
        if (!status.saved)
            Q_EMIT keyRemoved();
    });
}

void AiServerSettingsState::applyKeyStatus(const ApiKeyStatus &status)
{
    m_keySaved = status.saved;
    m_keyProblem = status.problem;
    Q_EMIT changed();
}

} // namespace tarvik
