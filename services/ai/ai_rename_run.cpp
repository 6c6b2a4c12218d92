/*
 * Sends the requests of one rename run and keeps its bill. request() checks the budget, leaves the
 * 429 waits to retrying(), then adds the tokens and cost of the answer to the shared run state.
 * finish() goes through request() for the closing narrative and people list and emits the done
 * record. The coroutines are static and hold the run by shared_ptr, so its state survives each
 * await even when the service is gone. checkListened() ends a run nobody hears any more by
 * throwing, which unwinds to AiRenameService::execute().
 */
#include "services/ai/ai_rename_run.h"

#include "models/anthropic_api_exception.h"
#include "services/ai/ai_provider.h"
#include "services/ai/ai_rename_prompts.h"

#include <algorithm>

namespace tarvik {

double AiRenameRun::estimate(const QList<AnthropicMessage> &messages, const QString &model,
                             const QString &system, int maxTokens) const
{
    // A token is rarely shorter than three bytes of text; an image of side s
    // is billed at about s²/750 tokens.
    const auto textTokens = [](const QString &text) { return qint64(text.toUtf8().size()) / 3 + 1; };
    // Widened before it is squared: as an int the product would overflow from a side of 46,341.
    const qint64 side = maxDimension;
    qint64 input = textTokens(system);
    qint64 images = 0;
    for (const AnthropicMessage &message : messages) {
        for (const AnthropicContent &block : message.content) {
            const bool image = block.type == QLatin1String("image");
            images += image ? 1 : 0;
            // Adding 749 rounds the division up: a side of 1024 gives 1,048,576 / 750, so 1,399,
            // and with the fixed 85 an image counts 1,484 tokens.
            input += image ? (side * side + 749) / 750 + 85 : textTokens(block.text) + 4;
        }
    }
    // A request answers for its last photo; the earlier ones of its batch
    // come along as input only.
    const qint64 output = std::min<qint64>(maxTokens, images > 0 ? 500 : 1000);
    return api->cost(model, input, output);
}

// The exception passes the handlers in finish() and runBatches(), which catch only
// AnthropicApiException, and ends the run in execute() without a signal.
void AiRenameRun::checkListened() const
{
    if (!listened())
        throw AiRenameRunAbandoned();
}

void AiRenameRun::emitRecord(const AiRenameProgress &record)
{
    // Must come before the emit: owner is a QPointer and is null once the service has been
    // destroyed.
    checkListened();
    Q_EMIT owner->progress(record);
    checkListened(); // the listener may stop listening from its slot
}

void AiRenameRun::abandon()
{
    // The flag is set before anything is woken, because stop callbacks run inside request_stop()
    // and a resumed coroutine must already find the run abandoned.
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
        // The exception is copied out of the handler because co_await is not allowed inside a
        // catch block.
        std::optional<AnthropicApiException> rateLimited;
        try {
            QCoro::Task<AnthropicResponse> call =
                run->api->sendMessage(model, maxTokens, messages, system, run->abort.get_token());
            AnthropicResponse answer = co_await call;
            co_return answer;
        } catch (const AnthropicApiException &e) {
            // Attempts count from 0, so the third 429 goes to the caller, as does any other status
            // at once.
            if (e.statusCode() != 429 || attempt >= 2)
                throw;
            rateLimited = e;
        }
        run->checkListened();
        std::chrono::seconds wait =
            rateLimited->retryAfter().value_or(std::chrono::seconds(5 * (attempt + 1)));
        // A wait of 600 s becomes 120 s, and a negative one becomes 0.
        wait = std::clamp(wait, std::chrono::seconds(0), AiRenameService::maxRetryWait);
        // The wait listens to wake, not abort, so cancel() can end it without touching a request
        // under way.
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
    // A service that billed more than its estimate once (a model that counts an
    // image in far more tokens) is expected to again, by as much.
    const double expected = run->estimate(messages, model, system, maxTokens);
    // With 0.90 spent, an estimate of 0.04 and an overrun of 2, a budget of 1.00 lets the request
    // go (0.98); an overrun of 3 stops it (1.02). Landing exactly on the budget is allowed, and
    // without a budget nothing is checked.
    if (run->budget && run->spent + expected * run->overrun > *run->budget)
        throw AiRenameBudgetReached();
    QCoro::Task<AnthropicResponse> sending = retrying(run, messages, model, system, maxTokens);
    AnthropicResponse answer = co_await sending;
    run->checkListened();
    run->inputTokens += answer.inputTokens;
    run->outputTokens += answer.outputTokens;
    const double cost = run->api->cost(model, answer.inputTokens, answer.outputTokens);
    run->spent += cost;
    // A model priced at zero would divide by zero here. The factor only grows: an answer at three
    // times its estimate sets it to 3, and later cheaper answers leave it there.
    if (expected > 0)
        run->overrun = std::max(run->overrun, cost / expected);
    co_return answer;
}

// Only AnthropicApiException is swallowed here. A reached budget goes on to execute(), which then
// emits the done record instead of this method.
QCoro::Task<> AiRenameRun::finish(std::shared_ptr<AiRenameRun> run, int imageCount,
                                  QString model, QStringList batchSummaries)
{
    std::optional<QString> narrative;
    QList<PersonProfile> discoveredPeople;
    if (!batchSummaries.isEmpty() && !run->cancelled) {
        try {
            QCoro::Task<AnthropicResponse> writing = AiRenameRun::request(
                run,
                {AnthropicMessage::user(
                    {AnthropicContent::textBlock(AiRenamePrompts::narrativeRequest(batchSummaries))})},
                model, AiRenamePrompts::narrativeSystemPrompt(),
                AiRenameRun::outputBudget(4096));
            const AnthropicResponse answer = co_await writing;
            // An answer cut off before any text leaves the narrative unset rather than set to an
            // empty string.
            if (!(answer.cutOff() && answer.text.isEmpty()))
                narrative = answer.text;
        } catch (const AnthropicApiException &) {
        }
    }
    // Checked again because cancel() may have been called while the narrative was awaited.
    if (!batchSummaries.isEmpty() && !run->cancelled) {
        try {
            QCoro::Task<AnthropicResponse> listing = AiRenameRun::request(
                run,
                {AnthropicMessage::user(
                    {AnthropicContent::textBlock(AiRenamePrompts::peopleRequest(batchSummaries))})},
                model, AiRenamePrompts::peopleSystemPrompt(),
                AiRenameRun::outputBudget(2048));
            const AnthropicResponse answer = co_await listing;
            discoveredPeople = PersonProfile::fromApiResponse(answer.text);
        } catch (const AnthropicApiException &) {
        }
    }
    // Emitted after a cancel too. runBatches() returns early for zero images, so the index is at
    // least 0.
    AiRenameProgress done{imageCount - 1, QString(), AiRenameStatus::done,
                          run->cost()};
    done.narrativeSummary = narrative;
    done.discoveredPeople = discoveredPeople;
    run->emitRecord(done);
}

} // namespace tarvik
