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

// Thrown inside a run once its listener has gone; ends the run silently.
struct AiRenameRunAbandoned
{
};

// The state one run shares with the service's control operations, and the
// requests it sends. The run holds it alive by itself, so the service may be
// destroyed at any await.
struct AiRenameRun
{
    QPointer<AiRenameService> owner;
    std::shared_ptr<AnthropicService> api;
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

    // Current models think before they answer, and the thinking counts against
    // max_tokens. Each request therefore asks for the room its answer needs
    // plus this much for thinking; the answer's own room stays as it was.
    static constexpr int thinkingAllowance = 8192;
    static int outputBudget(int answerTokens) { return answerTokens + thinkingAllowance; }

    double cost() const;
    bool listened() const { return !abandoned && owner; }
    void checkListened() const;
    void emitRecord(const AiRenameProgress &record);
    void abandon();

    // One request with the 429 retries; counts the answer's tokens.
    static QCoro::Task<AnthropicResponse> request(std::shared_ptr<AiRenameRun> run,
                                                  QList<AnthropicMessage> messages,
                                                  QString model, QString system,
                                                  int maxTokens);
    // Up to three attempts; a 429 waits "retry-after" (capped) or 5 s, then 10 s.
    static QCoro::Task<AnthropicResponse> retrying(std::shared_ptr<AiRenameRun> run,
                                                   QList<AnthropicMessage> messages,
                                                   QString model, QString system,
                                                   int maxTokens);
};
