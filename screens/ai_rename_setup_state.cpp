/*
 * Loads the stored AI choices into members, lets a view edit them and hands them on as the setup
 * of one run. Edits stay in memory until start() writes the lasting ones back, so a dialog closed
 * without it leaves the preferences as they were. The key check answers later: view() reports
 * Testing until checkApiKey() has its result. The provider is read once, at construction, and
 * m_local then decides the key check, the model, the destination and the cost text.
 */
#include "screens/ai_rename_setup_state.h"

#include "models/json_list.h"
#include "screens/settings_state.h"
#include "services/ai/ai_rename_service.h"
#include "services/ai/anthropic_service.h"
#include "services/ai/api_key_service.h"
#include "services/ai/openai_compatible_service.h"
#include "services/platform/preferences_service.h"

#include <QCoroTask>
#include <QUrl>

#include <cmath>

namespace tarvik {

namespace {

template<typename T>
bool offered(const QList<T> &choices, int value)
{
    for (const T &choice : choices)
        if (choice.value == value)
            return true;
    return false;
}

} // namespace

QList<AiRenameSetupState::Choice> AiRenameSetupState::batchChoices()
{
    QList<Choice> choices;
    for (int size : {10, 20, 30, 40})
        choices.append({size, tr("%n image(s)", nullptr, size)});
    return choices;
}

QList<AiRenameSetupState::Choice> AiRenameSetupState::qualityChoices()
{
    return {{512, tr("Low (512px)")},
            {768, tr("Medium (768px)")},
            {1024, tr("High (1024px)")},
            {1536, tr("Very High (1536px)")}};
}

QList<AiRenameSetupState::ModelChoice> AiRenameSetupState::modelChoices()
{
    // The same identifiers as the settings window's three choices.
    const QList<SettingsState::ModelChoice> plain = SettingsState::modelChoices();
    // Paired by position with the settings window's choices, so both lists must keep the same
    // order: a model inserted there without a label here would shift the names onto the wrong
    // identifiers. The loop stops at the shorter list, which drops a choice that has no label.
    const QStringList labels{tr("Sonnet (Recommended)"), tr("Opus (Higher quality, higher cost)"),
                             tr("Haiku (Fastest, lowest cost)")};
    QList<ModelChoice> choices;
    for (qsizetype i = 0; i < plain.size() && i < labels.size(); ++i)
        choices.append({labels[i], plain[i].identifier});
    return choices;
}

QString AiRenameSetupState::stepsText()
{
    return tr("1. Get an API key at ") + SettingsState::keyConsoleAddress()
        + tr("\n2. Open Settings (Ctrl+,)\n3. Paste your key in the \"AI Image Analysis\" "
             "section; it is saved as you type");
}

QString AiRenameSetupState::contextHint()
{
    return tr("Tell the AI about these photos...\ne.g., \"Photos of my brother Jorvi from the "
              "1970s to 2000s\"");
}

AiRenameSetupState::AiRenameSetupState(int imageCount, PreferencesService &preferences,
                                       ApiKeyService &keys, QObject *parent)
    : QObject(parent),
      m_preferences(preferences),
      m_keys(keys),
      m_imageCount(imageCount),
      m_batchSize(int(preferences.aiBatchSize())),
      m_maxDimension(int(preferences.aiImageQuality())),
      m_model(preferences.aiModel()),
      m_humanReadableNames(preferences.aiHumanReadableNames()),
      m_interactiveMode(preferences.aiInteractiveMode()),
      m_local(preferences.aiProvider() == QLatin1String("openai-compatible")),
      m_serverUrl(preferences.aiServerUrl()),
      m_serverModel(preferences.aiServerModel())
{
    // The stored number was narrowed to int above. Comparing it with the original catches a value
    // that the narrowing changed, which could otherwise land on an offered size by chance. Either
    // mismatch falls back to 20, and the quality below to 1024 in the same way, so both members
    // start on a value the dialog can show.
    if (!offered(batchChoices(), m_batchSize) || preferences.aiBatchSize() != m_batchSize)
        m_batchSize = 20;
    if (!offered(qualityChoices(), m_maxDimension)
        || preferences.aiImageQuality() != m_maxDimension)
        m_maxDimension = 1024;
}

void AiRenameSetupState::checkApiKey()
{
    if (m_local) { // the user's own server: a key is optional
        m_keyPresent = true;
        m_testing = false;
        Q_EMIT changed();
        return;
    }
    // The answer arrives through a coroutine. With `this` as context, the callback is dropped if
    // the state is destroyed while the check is still running.
    QCoro::connect(m_keys.hasApiKey(), this, [this](bool present) {
        m_keyPresent = present;
        m_testing = false;
        Q_EMIT changed();
    });
}

AiRenameSetupState::View AiRenameSetupState::view() const
{
    // Tested first because m_keyPresent means nothing until the check has finished; m_testing
    // starts out true.
    if (m_testing)
        return View::Testing;
    return m_keyPresent ? View::KeyPresent : View::NoKey;
}

void AiRenameSetupState::setBatchSize(int size)
{
    // Sizes outside the choices are ignored without a signal, which keeps the member to the
    // offered values after construction too.
    if (!offered(batchChoices(), size))
        return;
    m_batchSize = size;
    Q_EMIT changed();
}

void AiRenameSetupState::setMaxDimension(int pixels)
{
    if (!offered(qualityChoices(), pixels))
        return;
    m_maxDimension = pixels;
    Q_EMIT changed();
}

int AiRenameSetupState::modelChoiceIndex() const
{
    // The exact identifiers get a full pass of their own before the families are compared, so a
    // family match in an earlier row can't hide the model that is really set.
    const QList<ModelChoice> choices = modelChoices();
    for (qsizetype i = 0; i < choices.size(); ++i)
        if (choices[i].identifier == m_model)
            return int(i);
    // A newer identifier of a known family shows as that family's choice.
    const QString family = SettingsState::modelDisplayName(m_model);
    for (qsizetype i = 0; i < choices.size(); ++i)
        if (SettingsState::modelDisplayName(choices[i].identifier) == family)
            return int(i);
    return -1;
}

void AiRenameSetupState::setModel(const QString &identifier)
{
    m_model = identifier;
    Q_EMIT changed();
}

void AiRenameSetupState::setHumanReadableNames(bool on)
{
    m_humanReadableNames = on;
    Q_EMIT changed();
}

void AiRenameSetupState::setInteractiveMode(bool on)
{
    m_interactiveMode = on;
    Q_EMIT changed();
}

// Not redrawn: the field holds the text already.
void AiRenameSetupState::setContextText(const QString &text)
{
    m_contextText = text;
}

double AiRenameSetupState::estimatedCost() const
{
    return AiRenameService::estimateCost(m_imageCount, m_maxDimension);
}

int AiRenameSetupState::peopleMemoryCount() const
{
    // Counted from the preferences on each call rather than cached, so people remembered by a run
    // in between are included.
    return int(JsonList::count(m_preferences.personProfiles()));
}

QString AiRenameSetupState::countLine() const
{
    return tr("%n image(s) selected", nullptr, m_imageCount);
}

void AiRenameSetupState::setBudgetText(const QString &text)
{
    // Dollar signs are removed before parsing: " $2.50 " becomes "2.50" and a budget of 2.5. Blank
    // text, or a lone "$", is valid and means no cap, whereas "0" gives a budget of zero.
    const QString trimmed = text.trimmed().remove(u'$');
    bool ok = true;
    const double amount = trimmed.isEmpty() ? 0 : trimmed.toDouble(&ok);
    m_budgetValid = trimmed.isEmpty() || (ok && std::isfinite(amount) && amount >= 0);
    m_budget = !trimmed.isEmpty() && m_budgetValid ? std::optional<double>(amount) : std::nullopt;
    Q_EMIT changed();
}

void AiRenameSetupState::setAnalyseAgain(bool on)
{
    m_analyseAgain = on;
    Q_EMIT changed();
}

QString AiRenameSetupState::destinationLine() const
{
    // Only the host is shown. An address typed without a scheme parses to no host, and the line
    // then falls back to the text as it was entered.
    const QString host = m_local ? QUrl(m_serverUrl.trimmed()).host()
                                 : AnthropicService::baseUrl().host();
    return tr("Photos are sent to %1").arg(host.isEmpty() ? m_serverUrl : host);
}

QString AiRenameSetupState::budgetLine() const
{
    // The first problem found is the one shown, and canStart() is true only when there is none.
    // Besides the budget this covers the server's address and model, which matter only to a local
    // run.
    if (!m_budgetValid)
        return tr("The budget is an amount of US dollars, such as 2.50");
    if (m_local && !OpenAiCompatibleService::parseBaseUrl(m_serverUrl))
        return tr("The server address in Settings is not an http or https address");
    if (m_local && m_serverModel.isEmpty())
        return tr("Choose the server's model in Settings first");
    return QString();
}

QString AiRenameSetupState::estimateLine() const
{
    if (m_local)
        return tr("Estimated cost: $0.00 (local)");
    // The estimate is the low end of a range whose high end is 2.5 times as much: 0.04 reads
    // "$0.04 - $0.10".
    const double cost = estimatedCost();
    return tr("Estimated cost: $%1 - $%2")
        .arg(QString::number(cost, 'f', 2), QString::number(cost * 2.5, 'f', 2));
}

QString AiRenameSetupState::namesSubtitle() const
{
    return m_humanReadableNames ? tr("e.g. \"Jorvi Skiing at Park City\"")
                                : tr("e.g. \"jorvi-skiing-at-park-city\"");
}

QString AiRenameSetupState::peopleLine() const
{
    const int count = peopleMemoryCount();
    return count > 0 ? tr("%n people remembered from previous runs", "", count) : QString();
}

AiRenameSetupResult AiRenameSetupState::start()
{
    m_preferences.setAiBatchSize(m_batchSize);
    m_preferences.setAiImageQuality(m_maxDimension);
    // A local run uses the server's model, so the stored choice for the hosted service is left
    // alone.
    if (!m_local)
        m_preferences.setAiModel(m_model);
    m_preferences.setAiHumanReadableNames(m_humanReadableNames);
    m_preferences.setAiInteractiveMode(m_interactiveMode);

    AiRenameSetupResult result;
    // Text of nothing but spaces counts as no context, and userContext is then not set. Context,
    // budget and "analyse again" go into the result only; they apply to this run and aren't
    // stored.
    const QString context = m_contextText.trimmed();
    if (!context.isEmpty())
        result.userContext = context;
    result.batchSize = m_batchSize;
    result.maxDimension = m_maxDimension;
    result.model = m_local ? m_serverModel : m_model;
    result.budget = m_budget;
    result.analyseAgain = m_analyseAgain;
    result.humanReadableNames = m_humanReadableNames;
    result.interactiveMode = m_interactiveMode;
    return result;
}

void AiRenameSetupState::requestSettings()
{
    // Only a flag: AiRenameWindowDialogs::setup() reads it after the dialog has been answered and
    // opens the settings itself.
    m_settingsRequested = true;
}

} // namespace tarvik
