#pragma once

#include "models/ai_rename_progress.h"
#include "models/ai_rename_progress_result.h"
#include "models/ai_rename_setup_result.h"
#include "models/file_item.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <optional>

namespace tarvik {

class AiRenameService;
class PreferencesService;

// The progress dialog of an AI run without its widgets: it owns the run's engine,
// turns each record of its stream into what the dialog shows, and steers it with
// pause, resume, cancel and the answers to "who is in this photo?".
class AiRenameProgressState : public QObject
{
    Q_OBJECT
public:
    // `service` comes without a parent; the state owns it from here.
    AiRenameProgressState(QList<FileItem> files, AiRenameSetupResult setup,
                          AiRenameService *service, PreferencesService &preferences,
                          QObject *parent = nullptr);
    ~AiRenameProgressState() override;

    // Starts the run with the remembered people; records follow from the event loop.
    void startProcessing();
    void togglePause();
    void cancel();
    void setAnswerText(const QString &text) { m_answer = text; }
    void submitUserInput();
    void skipUserInput();
    // The request for the current image has waited this long: once the wait is
    // long enough to worry, the status says how long and when it gives up.
    void noteWaited(std::chrono::seconds waited);

    AiRenameService *service() const { return m_service; }
    const QList<FileItem> &files() const { return m_files; }
    const QList<AiRenameSuggestion> &suggestions() const { return m_suggestions; }
    const QStringList &errors() const { return m_errors; }
    int current() const { return m_current; }
    int total() const { return int(m_files.size()); }
    double fraction() const; // current / total; 0 without images
    double cost() const { return m_cost; }
    const QString &statusText() const { return m_statusText; }
    const std::optional<QString> &currentFileName() const { return m_currentFileName; }
    const std::optional<QString> &currentImagePath() const { return m_currentImagePath; }
    bool paused() const { return m_paused; }
    bool complete() const { return m_complete; }
    bool awaitingInput() const { return m_awaitingInput; }
    bool busy() const { return m_busy; }
    const std::optional<QString> &questionImagePath() const { return m_questionImagePath; }
    const std::optional<QString> &peopleGuess() const { return m_peopleGuess; }
    const QString &answerText() const { return m_answer; }

    QString costText() const;     // "$0.012"
    QString reviewText() const;   // "Review 3 Suggestions"; "Close" after a failure with none
    // Why the run broke off (the service could not be reached, its answer not read).
    const std::optional<QString> &failure() const { return m_failure; }
    QString pauseText() const;    // "Pause" or "Resume"
    AiRenameProgressResult result() const;

Q_SIGNALS:
    void changed();
    // The identification view opened: its answer field is empty and wants the focus.
    void questionAsked();

private:
    void apply(const AiRenameProgress &record);
    void streamFailed(const QString &error);
    void streamEnded();
    void setBusyStatus(const QString &text, bool waitsForAnswer);
    std::optional<QString> pathOf(const QString &fileName) const;

    QList<FileItem> m_files;
    AiRenameSetupResult m_setup;
    AiRenameService *m_service;
    PreferencesService &m_preferences;
    bool m_listening = false;

    QList<AiRenameSuggestion> m_suggestions;
    std::optional<QString> m_narrative;
    QList<PersonProfile> m_discoveredPeople;
    int m_current = 0;
    double m_cost = 0;
    QString m_statusText;
    std::optional<QString> m_currentFileName;
    std::optional<QString> m_currentImagePath;
    bool m_paused = false;
    bool m_complete = false;
    bool m_awaitingInput = false;
    bool m_busy = false;
    std::optional<QString> m_questionImagePath;
    std::optional<QString> m_peopleGuess;
    QString m_answer;
    QStringList m_errors;
    std::optional<QString> m_failure;
    bool m_cancelled = false;
    QString m_waitingFor; // the status a long wait is added to; empty while nothing waits
    QElapsedTimer m_waitClock;
    QTimer m_waitTicker;
};

} // namespace tarvik
