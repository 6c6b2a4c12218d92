#pragma once

#include "models/ai_rename_progress.h"
#include "models/anthropic_message.h"
#include "models/anthropic_response.h"
#include "models/file_item.h"
#include "models/person_profile.h"
#include "services/ai/ai_rename_inputs.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace tarvik {

class AiProvider;
class AiResultCache;
struct AiRenameRun;

// Runs one AI analysis of a set of images and reports it as a stream of
// AiRenameProgress records.
//
// The stream is made of signals rather than a coroutine generator: the
// progress dialog must be able to stop listening at any moment, also while the
// run waits for a network answer, a pause or a person's name, and a generator
// cannot be destroyed safely while it is suspended inside such a wait. Here the
// run keeps its own state alive and simply ends itself once nobody listens.
//
// The stored model choice is resolved before the first request (ModelResolver),
// so every caller may pass the identifier the settings hold.
//
// Stream: `progress` for each record, then `finished` when the stream ends
// (after `done`, after a cancellation, or right after `failed` when an error
// aborts the run). After stopListening() or the service's destruction nothing
// is emitted and no further request is sent.
class AiRenameService : public QObject
{
    Q_OBJECT
public:
    // Waits for a retry; ends early when the token is stopped. Tests inject one
    // that returns at once and records the waits.
    using Sleeper = std::function<QCoro::Task<>(std::chrono::milliseconds, std::stop_token)>;

    // A server asking for a longer pause than this gets this: the user sees the
    // run move on (or fail the image) instead of a window stuck for hours.
    static constexpr std::chrono::seconds maxRetryWait{120};

    explicit AiRenameService(std::shared_ptr<AiProvider> api, QObject *parent = nullptr);
    ~AiRenameService() override;

    // For the runs that follow: answers are kept in `cache` and, unless
    // `reuseAnswers` is off ("Analyse again"), taken from it instead of
    // sending the image again. Without a cache every image is sent.
    void setResultCache(std::shared_ptr<AiResultCache> cache, bool reuseAnswers = true);
    // For the runs that follow: no request is sent that could take the run's
    // spending past `dollars`; the run ends there with a `done` record whose
    // `stopNotice` says so.
    void setBudget(std::optional<double> dollars);
    static QString budgetNotice(double dollars, int images);
    // "0.30", "0.005": dollars as the user wrote them, never rounded up or down.
    static QString dollarText(double dollars);

    // Starts the run from the event loop, so connect to the signals first.
    void processImages(int batchSize, bool interactiveMode, const QList<FileItem> &files,
                       bool humanReadableNames, const QList<PersonProfile> &profiles,
                       int maxDimension, const QString &model,
                       const std::optional<QString> &userContext);
    // The listener's cancellation of its subscription.
    void stopListening();

    void pause();
    void resume();
    void cancel();
    // How long the service waits for one answer before the image fails.
    std::chrono::milliseconds requestTimeout() const;
    void provideUserInput(const QString &text);
    void skipUserInput();

    // Up to three attempts; a 429 waits "retry-after" (capped) or 5 s, then 10 s.
    QCoro::Task<AnthropicResponse> sendWithRetry(QList<AnthropicMessage> messages, QString model,
                                                 QString system, int maxTokens = 1024);
    void setSleeper(Sleeper sleeper);

    static double estimateCost(int imageCount, int maxDimension);
    static bool looksLikeName(const QString &entry, const QSet<QString> &knownNames);

Q_SIGNALS:
    void progress(const AiRenameProgress &record);
    void failed(const QString &error);
    void finished();

private:
    using RunInputs = AiRenameInputs;

    static QCoro::Task<> execute(std::shared_ptr<AiRenameRun> run, RunInputs inputs);
    static QCoro::Task<> runBatches(std::shared_ptr<AiRenameRun> run, RunInputs inputs);

    std::shared_ptr<AiProvider> m_api;
    std::shared_ptr<AiResultCache> m_cache;
    bool m_reuseAnswers = true;
    std::optional<double> m_budget;
    Sleeper m_sleeper;
    std::shared_ptr<AiRenameRun> m_run;
};

} // namespace tarvik
