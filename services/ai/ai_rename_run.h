#pragma once

#include "models/ai_rename_progress.h"
#include "models/anthropic_message.h"
#include "models/anthropic_response.h"
#include "services/ai/ai_rename_service.h"
#include "services/ai/image_prep_service.h"
#include "services/platform/one_shot_completion.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>
#include <stop_token>

namespace tarvik {

// Thrown inside a run once its listener has gone; ends the run silently.
struct AiRenameRunAbandoned
{
};

// Thrown instead of sending a request that could take the run past its budget.
struct AiRenameBudgetReached
{
};

// The state one run shares with the service's control operations, and the
// requests it sends. The run holds it alive by itself, so the service may be
// destroyed at any await.
struct AiRenameRun
{
    QPointer<AiRenameService> owner;
    std::shared_ptr<AiProvider> api;
    ImagePrepService prep;
    AiRenameService::Sleeper sleeper;

    bool cancelled = false;
    bool abandoned = false;
    std::shared_ptr<OneShotCompletion> pauseWaiter;
    std::shared_ptr<OneShotCompletion> inputWaiter;
    std::optional<QString> pendingAnswer;
    std::stop_source wake;  // ends a retry wait early (cancel, abandonment)
    std::stop_source abort; // ends the request under way (abandonment only)

    qint64 inputTokens = 0;
    qint64 outputTokens = 0;
    int imagesDone = 0; // answered, from the service or the cache
    double spent = 0; // US dollars, from the usage each answer reported
    // The most an answer cost against its estimate so far (never below 1): a
    // service that bills an image at far more tokens than we count does so again.
    double overrun = 1;
    std::optional<double> budget;
    int maxDimension = 1024; // of the images sent, for the budget's estimate

    // Current models think before they answer, and the thinking counts against
    // max_tokens. Each request therefore asks for the room its answer needs
    // plus this much for thinking; the answer's own room stays as it was.
    static constexpr int thinkingAllowance = 8192;
    static int outputBudget(int answerTokens) { return answerTokens + thinkingAllowance; }

    double cost() const { return spent; }
    // What one request is expected to cost: its images and text as input
    // tokens, a generous count for both, and the answer the run's estimate
    // allows for (the upper end the setup shows: 500 tokens for a photo; a
    // text-only request 1,000), never more than `maxTokens`.
    double estimate(const QList<AnthropicMessage> &messages, const QString &model,
                    const QString &system, int maxTokens) const;
    bool listened() const { return !abandoned && owner; }
    void checkListened() const;
    void emitRecord(const AiRenameProgress &record);
    void abandon();

    // One request with the 429 retries; counts the answer's tokens. Raises
    // AiRenameBudgetReached instead of sending a request whose estimate (as
    // dear as answers have turned out) would take what was spent past the budget.
    static QCoro::Task<AnthropicResponse> request(std::shared_ptr<AiRenameRun> run,
                                                  QList<AnthropicMessage> messages,
                                                  QString model, QString system,
                                                  int maxTokens);
    // The run's end: the narrative and the people of its batch summaries, then
    // the `done` record. A missing narrative or list costs only itself.
    static QCoro::Task<> finish(std::shared_ptr<AiRenameRun> run, int imageCount, QString model,
                                QStringList batchSummaries);
    // Up to three attempts; a 429 waits "retry-after" (capped) or 5 s, then 10 s.
    static QCoro::Task<AnthropicResponse> retrying(std::shared_ptr<AiRenameRun> run,
                                                   QList<AnthropicMessage> messages,
                                                   QString model, QString system,
                                                   int maxTokens);
};

} // namespace tarvik
