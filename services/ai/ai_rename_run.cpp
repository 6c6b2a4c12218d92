#include "services/ai/ai_rename_run.h"

#include "models/anthropic_api_exception.h"
#include "services/ai/anthropic_service.h"

#include <algorithm>

double AiRenameRun::cost() const
{
    return AnthropicService::estimateCost(inputTokens, outputTokens);
}

void AiRenameRun::checkListened() const
{
    if (!listened())
        throw AiRenameRunAbandoned();
}

void AiRenameRun::emitRecord(const AiRenameProgress &record)
{
    checkListened();
    Q_EMIT owner->progress(record);
    checkListened(); // the listener may stop listening from its slot
}

void AiRenameRun::abandon()
{
    abandoned = true;
    wake.request_stop();
    abort.request_stop();
    if (pauseWaiter)
        pauseWaiter->complete();
    if (inputWaiter)
        inputWaiter->complete();
}

QCoro::Task<AnthropicResponse> AiRenameRun::retrying(std::shared_ptr<AiRenameRun> run,
                                                     QList<AnthropicMessage> messages,
                                                     QString model, QString system,
                                                     int maxTokens)
{
    for (int attempt = 0;; ++attempt) {
        std::optional<AnthropicApiException> rateLimited;
        try {
            QCoro::Task<AnthropicResponse> call =
                run->api->sendMessage(model, maxTokens, messages, system, run->abort.get_token());
            AnthropicResponse answer = co_await call;
            co_return answer;
        } catch (const AnthropicApiException &e) {
            if (e.statusCode() != 429 || attempt >= 2)
                throw;
            rateLimited = e;
        }
        run->checkListened();
        std::chrono::seconds wait =
            rateLimited->retryAfter().value_or(std::chrono::seconds(5 * (attempt + 1)));
        wait = std::clamp(wait, std::chrono::seconds(0), AiRenameService::maxRetryWait);
        QCoro::Task<> sleeping = run->sleeper(wait, run->wake.get_token());
        co_await sleeping;
        run->checkListened();
        if (run->cancelled) // a retry would be a new request
            throw *rateLimited;
    }
}

QCoro::Task<AnthropicResponse> AiRenameRun::request(std::shared_ptr<AiRenameRun> run,
                                                    QList<AnthropicMessage> messages,
                                                    QString model, QString system, int maxTokens)
{
    run->checkListened();
    QCoro::Task<AnthropicResponse> sending =
        retrying(run, std::move(messages), std::move(model), std::move(system), maxTokens);
    AnthropicResponse answer = co_await sending;
    run->checkListened();
    run->inputTokens += answer.inputTokens;
    run->outputTokens += answer.outputTokens;
    co_return answer;
}
