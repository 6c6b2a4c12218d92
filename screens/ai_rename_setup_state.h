#pragma once

#include "models/ai_rename_setup_result.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace tarvik {

class ApiKeyService;
class PreferencesService;

// The setup dialog of an AI run without its widgets: the choices read from the
// settings, the key check, the texts that follow the choices, and "Start
// Analysis", which stores the choices. Nothing is stored before that.
class AiRenameSetupState : public QObject
{
    Q_OBJECT
public:
    enum class View { Testing, NoKey, KeyPresent };

    struct Choice
    {
        int value;
        QString label;
    };
    struct ModelChoice
    {
        QString label;
        QString identifier;
    };

    static QList<Choice> batchChoices();   // "10 images" … "40 images"
    static QList<Choice> qualityChoices(); // "Low (512px)" … "Very High (1536px)"
    static QList<ModelChoice> modelChoices();
    static QString stepsText();
    static QString contextHint();

    AiRenameSetupState(int imageCount, PreferencesService &preferences, ApiKeyService &keys,
                       QObject *parent = nullptr);

    // Asks the credential store whether a key is saved; `changed` follows.
    void checkApiKey();
    View view() const;

    int imageCount() const { return m_imageCount; }
    int batchSize() const { return m_batchSize; }
    void setBatchSize(int size);
    int maxDimension() const { return m_maxDimension; }
    void setMaxDimension(int pixels);
    const QString &model() const { return m_model; }
    // The choice to show: the identifier's own, else its family's, else -1.
    int modelChoiceIndex() const;
    void setModel(const QString &identifier);
    bool humanReadableNames() const { return m_humanReadableNames; }
    void setHumanReadableNames(bool on);
    bool interactiveMode() const { return m_interactiveMode; }
    void setInteractiveMode(bool on);
    const QString &contextText() const { return m_contextText; }
    void setContextText(const QString &text);

    // The run goes to the user's chat-completions server rather than the hosted service.
    bool local() const { return m_local; }
    const QString &serverModel() const { return m_serverModel; }
    // Empty for no cap; a text that is no amount of dollars holds the start back.
    void setBudgetText(const QString &text);
    const std::optional<double> &budget() const { return m_budget; }
    bool budgetValid() const { return m_budgetValid; }
    bool analyseAgain() const { return m_analyseAgain; }
    void setAnalyseAgain(bool on);
    bool canStart() const { return budgetLine().isEmpty(); }

    double estimatedCost() const;
    int peopleMemoryCount() const;

    QString countLine() const;    // "10 images selected"
    QString estimateLine() const; // "Estimated cost: $0.09 - $0.22", "… $0.00 (local)"
    QString destinationLine() const; // "Photos are sent to api.anthropic.com"
    QString budgetLine() const;      // what is wrong with the budget, else empty
    QString namesSubtitle() const;
    QString peopleLine() const;   // empty when nobody is remembered

    // Stores the five choices and gives the run's setup.
    AiRenameSetupResult start();
    // "Open Settings": the caller opens the settings once the dialog has closed.
    void requestSettings();
    bool settingsRequested() const { return m_settingsRequested; }

Q_SIGNALS:
    void changed();

private:
    PreferencesService &m_preferences;
    ApiKeyService &m_keys;
    int m_imageCount;
    int m_batchSize;
    int m_maxDimension;
    QString m_model;
    bool m_humanReadableNames;
    bool m_interactiveMode;
    QString m_contextText;
    bool m_local = false;
    QString m_serverUrl;
    QString m_serverModel;
    std::optional<double> m_budget;
    bool m_budgetValid = true;
    bool m_analyseAgain = false;
    bool m_keyPresent = false;
    bool m_testing = true;
    bool m_settingsRequested = false;
};

} // namespace tarvik
