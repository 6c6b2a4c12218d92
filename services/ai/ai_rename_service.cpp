/*
 * Drives a rename run and lets its listener pause, answer, cancel or leave it. processImages()
 * builds a new AiRenameRun with a snapshot of the inputs, and the event loop then starts
 * execute(), which awaits runBatches() and turns the way it ended into signals. runBatches() takes
 * the photos through AiImageStep batch by batch, asks for a summary of each batch that sent
 * something, and feeds it into the next system prompt. The control methods reach the coroutine
 * only through the shared run state: flags, stop sources and waiters.
 */
#include "services/ai/ai_rename_service.h"

#include "models/anthropic_api_exception.h"
#include "services/ai/ai_image_step.h"
#include "services/ai/ai_rename_names.h"
#include "services/ai/ai_rename_prompts.h"
#include "services/ai/ai_rename_run.h"
#include "services/ai/anthropic_service.h"
#include "services/ai/model_resolver.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

namespace tarvik {

namespace {

// Timer and stop token complete the same one-shot object, so whichever comes first ends the wait.
// The timer needs a running event loop.
QCoro::Task<> timerSleep(std::chrono::milliseconds duration, std::stop_token stop)
{
    OneShotCompletion done;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&done] { done.complete(); });
    timer.start(duration);
    // Declared last so that it is destroyed first and cannot fire on a completion that is already
    // gone. If the token is already stopped, the callback runs right here, before the wait.
    std::stop_callback onStop(stop, [&done] { done.complete(); });
    co_await done.wait();
}

} // namespace

AiRenameService::AiRenameService(std::shared_ptr<AiProvider> api, QObject *parent)
    : QObject(parent), m_api(std::move(api)), m_sleeper(&timerSleep)
{
    // A run exists from the start, so the control methods and sendWithRetry() find one before
    // processImages() has been called.
    m_run = std::make_shared<AiRenameRun>();
    m_run->owner = this;
    m_run->api = m_api;
    m_run->sleeper = m_sleeper;
}

// The coroutine may outlive the service, since it holds the run by shared_ptr; abandoning the run
// makes it stop at its next check.
AiRenameService::~AiRenameService()
{
    m_run->abandon();
}

// processImages() copies both values into the inputs of a run, so a run under way keeps the cache
// settings it started with.
void AiRenameService::setResultCache(std::shared_ptr<AiResultCache> cache, bool reuseAnswers)
{
    m_cache = std::move(cache);
    m_reuseAnswers = reuseAnswers;
}

void AiRenameService::setBudget(std::optional<double> dollars)
{
    m_budget = dollars;
}

// 0.3 gives "0.30". 0.005 does not survive two decimals, so it is written as "0.005000" and loses
// its trailing zeros to become "0.005".
QString AiRenameService::dollarText(double dollars)
{
    // In cents where that is exact; a budget of half a cent is not shown as one.
    const QString cents = QString::number(dollars, 'f', 2);
    // Compared with a tolerance because a parsed-back decimal need not equal the computed double
    // bit for bit.
    if (std::abs(cents.toDouble() - dollars) < 1e-9)
        return cents;
    QString text = QString::number(dollars, 'f', 6);
    while (text.endsWith(u'0'))
        text.chop(1);
    return text;
}

// For 0.5 and 1 the untranslated text is "Budget of $0.50 reached after 1 image".
QString AiRenameService::budgetNotice(double dollars, int images)
{
    return tr("Budget of $%1 reached after %2 %3")
        .arg(dollarText(dollars))
        .arg(images)
        .arg(images == 1 ? tr("image") : tr("images"));
}

void AiRenameService::setSleeper(Sleeper sleeper)
{
    m_sleeper = std::move(sleeper);
    // Given to the current run as well, which holds its own copy; a wait already begun keeps the
    // old sleeper.
    m_run->sleeper = m_sleeper;
}

void AiRenameService::processImages(int batchSize, bool interactiveMode, const QList<FileItem> &files,
                                    bool humanReadableNames, const QList<PersonProfile> &profiles,
                                    int maxDimension, const QString &model,
                                    const std::optional<QString> &userContext)
{
    // One run per service; a second call replaces the first, which then ends silently.
    m_run->abandon();
    // A new object instead of a reset one: the coroutine of the replaced run still holds the old
    // state and must keep finding its abandoned flag there.
    m_run = std::make_shared<AiRenameRun>();
    m_run->owner = this;
    m_run->api = m_api;
    m_run->sleeper = m_sleeper;
    m_run->budget = m_budget;
    m_run->maxDimension = maxDimension;

    RunInputs inputs;
    // A batch size of 0 would never advance the loop in runBatches().
    inputs.batchSize = qMax(1, batchSize);
    inputs.interactiveMode = interactiveMode;
    // Other files are dropped here, so indexes and counts in the run refer to the images alone,
    // not to positions in `files`.
    for (const FileItem &file : files) {
        if (file.isImage())
            inputs.images.append(file);
    }
    inputs.humanReadableNames = humanReadableNames;
    inputs.profiles = profiles;
    inputs.maxDimension = maxDimension;
    inputs.model = model;
    inputs.userContext = userContext.value_or(QString());
    inputs.cache = m_cache;
    inputs.reuseAnswers = m_reuseAnswers;

    // With `this` as context the call is dropped if the service is destroyed first. execute()
    // takes its arguments by value, so the coroutine frame keeps its own copies once the lambda is
    // gone.
    QTimer::singleShot(0, this, [run = m_run, inputs = std::move(inputs)] {
        // Detached: the run owns its state and ends by itself.
        [[maybe_unused]] QCoro::Task<> detached = execute(run, inputs);
    });
}

// This cannot be undone for the current run; only processImages() creates one that is heard again.
void AiRenameService::stopListening()
{
    m_run->abandon();
}

// Only leaves a waiter for the run to find; a request already sent is not interrupted.
void AiRenameService::pause()
{
    m_run->pauseWaiter = std::make_shared<OneShotCompletion>();
}

void AiRenameService::resume()
{
    // The member is cleared before the waiter completes, so a pause() made while the run resumes
    // is not wiped out.
    if (std::shared_ptr<OneShotCompletion> waiter = std::exchange(m_run->pauseWaiter, nullptr))
        waiter->complete();
}

// The abort source stays untouched, so a request under way still finishes and is paid for and
// counted. Unlike stopListening(), a cancelled run still emits finished.
void AiRenameService::cancel()
{
    m_run->cancelled = true;
    m_run->wake.request_stop(); // no retry after a cancel, so do not wait for one
}

void AiRenameService::provideUserInput(const QString &text)
{
    // Stored before the waiter completes, because the resumed run may read it at once.
    m_run->pendingAnswer = text;
    if (std::shared_ptr<OneShotCompletion> waiter = std::exchange(m_run->inputWaiter, nullptr))
        waiter->complete();
}

void AiRenameService::skipUserInput()
{
    // No value marks a skip, which keeps it distinct from an empty text given as an answer.
    m_run->pendingAnswer.reset();
    if (std::shared_ptr<OneShotCompletion> waiter = std::exchange(m_run->inputWaiter, nullptr))
        waiter->complete();
}

// Goes past request(), so neither the budget nor the token and cost counters see these calls. Once
// the run is abandoned, a 429 that would be retried raises AiRenameRunAbandoned instead.
QCoro::Task<AnthropicResponse> AiRenameService::sendWithRetry(QList<AnthropicMessage> messages,
                                                              QString model, QString system,
                                                              int maxTokens)
{
    QCoro::Task<AnthropicResponse> sending = AiRenameRun::retrying(
        m_run, std::move(messages), std::move(model), std::move(system), maxTokens);
    co_return co_await sending;
}

// The abandonment and budget types do not derive from std::exception, so each needs its own
// handler. An error is only noted in its handler and reported further down, where the listener is
// checked first.
QCoro::Task<> AiRenameService::execute(std::shared_ptr<AiRenameRun> run, RunInputs inputs)
{
    std::optional<QString> failure;
    try {
        QCoro::Task<> batches = runBatches(run, std::move(inputs));
        co_await batches;
    } catch (const AiRenameRunAbandoned &) {
        co_return;
    } catch (const AiRenameBudgetReached &) {
        // What was analysed so far is kept: the run ends as done, saying why.
        if (!run->listened())
            co_return;
        // The index is that of the last answered image: 2 after three images, -1 when the budget
        // stopped the run before the first.
        AiRenameProgress stopped{run->imagesDone - 1, QString(), AiRenameStatus::done, run->cost()};
        stopped.stopNotice = budgetNotice(run->budget.value_or(0), run->imagesDone);
        // Needs its own try, since the handlers of the outer one do not catch what is thrown
        // inside a sibling handler.
        try {
            run->emitRecord(stopped);
        } catch (const AiRenameRunAbandoned &) {
            co_return;
        }
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!run->listened())
        co_return;
    QPointer<AiRenameService> owner = run->owner;
    if (failure)
        Q_EMIT owner->failed(*failure);
    // Checked again because a slot connected to failed() may have deleted the service or stopped
    // listening.
    if (owner && !run->abandoned)
        Q_EMIT owner->finished();
}

QCoro::Task<> AiRenameService::runBatches(std::shared_ptr<AiRenameRun> run, RunInputs inputs)
{
    const int count = inputs.images.size();
    if (count == 0)
        co_return;
    // Only the hosted service retires its model names; another server's are the user's own.
    if (auto anthropic = std::dynamic_pointer_cast<AnthropicService>(run->api)) {
        ModelResolver resolver(anthropic); // outlives its coroutine
        QCoro::Task<QString> resolving = resolver.resolve(inputs.model, run->abort.get_token());
        inputs.model = co_await resolving;
        run->checkListened();
    }

    QSet<QString> knownNames = AiRenameNames::knownNamesOf(inputs.profiles);
    QStringList batchSummaries;
    QString contextSummary;
    const QString knownPeople = PersonProfile::toSystemPromptSection(inputs.profiles);

    // Seven images in batches of three run as 0 to 2, 3 to 5 and 6 alone.
    for (int start = 0; start < count; start += inputs.batchSize) {
        if (run->cancelled)
            co_return;
        const int end = qMin(start + inputs.batchSize, count);
        // Each batch starts an empty conversation; only contextSummary carries over, so requests
        // do not grow with the length of the whole run.
        QList<AnthropicMessage> conversation;
        const QString system = AiRenamePrompts::batchSystemPrompt(
            inputs.humanReadableNames, contextSummary, inputs.userContext, knownPeople);

        bool sent = false; // the batch holds more than answers kept from earlier runs
        for (int index = start; index < end; ++index) {
            QCoro::Task<bool> image =
                AiImageStep::run(run, inputs, index, system, conversation, knownNames, sent);
            // A false result ends the run without a done record; execute() then emits finished.
            if (!co_await image)
                co_return;
        }

        // A batch answered from the cache alone costs nothing, its summary included.
        if (run->cancelled || !sent)
            continue;
        const bool lastBatch = end == count;
        // With nothing in the conversation there is nothing to summarise, and no later batch needs
        // the context.
        if (lastBatch && conversation.isEmpty())
            continue;
        if (!lastBatch)
            run->emitRecord(AiRenameProgress(end - 1, QString(), AiRenameStatus::summarizing, run->cost()));
        conversation.append(AnthropicMessage::user(
            {AnthropicContent::textBlock(AiRenamePrompts::summaryRequest())}));
        // A reached budget is not caught here and ends the whole run in execute().
        try {
            QCoro::Task<AnthropicResponse> summarising = AiRenameRun::request(
                run, conversation, inputs.model, system, AiRenameRun::outputBudget(2048));
            const AnthropicResponse summary = co_await summarising;
            if (!summary.text.isEmpty()) { // an answer cut off before any text is none
                batchSummaries.append(summary.text);
                // The last summary has no following batch to inform but still counts for the
                // narrative. When a summary is missing, the next batch gets the one before it.
                if (!lastBatch)
                    contextSummary = summary.text;
            }
        } catch (const AnthropicApiException &) {
            // A missing summary costs context, not the run.
        }
    }
    // A cancel during the last summary still leads here; finish() then sends nothing and only
    // reports done.
    QCoro::Task<> finishing =
        AiRenameRun::finish(run, int(inputs.images.size()), inputs.model, batchSummaries);
    co_await finishing;
}

// A side of 1024 gives 1,399 + 85 + 500 = 1,984 input tokens and 200 output tokens an image, so
// ten images come to about $0.09 at the fixed rates of AnthropicService::estimateCost().
double AiRenameService::estimateCost(int imageCount, int maxDimension)
{
    const qint64 side = maxDimension;
    const qint64 inputPerImage = (side * side + 749) / 750 + 85 + 500;
    return AnthropicService::estimateCost(imageCount * inputPerImage, qint64(imageCount) * 200);
}

bool AiRenameService::looksLikeName(const QString &entry, const QSet<QString> &knownNames)
{
    return AiRenameNames::looksLikeName(entry, knownNames);
}

std::chrono::milliseconds AiRenameService::requestTimeout() const
{
    return m_api->requestTimeout();
}

} // namespace tarvik
