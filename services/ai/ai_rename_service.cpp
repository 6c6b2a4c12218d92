#include "services/ai/ai_rename_service.h"

#include "models/anthropic_api_exception.h"
#include "services/ai/ai_answer_key.h"
#include "services/ai/ai_rename_names.h"
#include "services/ai/ai_rename_prompts.h"
#include "services/ai/ai_rename_run.h"
#include "services/ai/ai_result_cache.h"
#include "services/ai/anthropic_service.h"
#include "services/ai/model_resolver.h"

#include <QTimer>

#include <algorithm>

namespace tarvik {

namespace {

QCoro::Task<> timerSleep(std::chrono::milliseconds duration, std::stop_token stop)
{
    OneShotCompletion done;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&done] { done.complete(); });
    timer.start(duration);
    std::stop_callback onStop(stop, [&done] { done.complete(); });
    co_await done.wait();
}

// An answer that ran into max_tokens before it wrote anything usable.
const QString kCutOff = QStringLiteral(
    "The AI service stopped at its output limit before it finished the answer");

// An empty assistant turn is refused by the service, and a conversation that
// holds one would fail every later request of the batch.
void appendAnswer(QList<AnthropicMessage> &conversation, const AnthropicResponse &answer)
{
    if (!answer.text.isEmpty())
        conversation.append(AnthropicMessage::assistantText(answer.text));
}

} // namespace

struct AiRenameService::RunInputs
{
    int batchSize = 1;
    bool interactiveMode = false;
    QList<FileItem> images;
    bool humanReadableNames = true;
    QList<PersonProfile> profiles;
    int maxDimension = 1024;
    QString model;
    QString userContext;
    std::shared_ptr<AiResultCache> cache;
    bool reuseAnswers = true;
};

AiRenameService::AiRenameService(std::shared_ptr<AiProvider> api, QObject *parent)
    : QObject(parent), m_api(std::move(api)), m_sleeper(&timerSleep)
{
    m_run = std::make_shared<AiRenameRun>();
    m_run->owner = this;
    m_run->api = m_api;
    m_run->sleeper = m_sleeper;
}

AiRenameService::~AiRenameService()
{
    m_run->abandon();
}

void AiRenameService::setResultCache(std::shared_ptr<AiResultCache> cache, bool reuseAnswers)
{
    m_cache = std::move(cache);
    m_reuseAnswers = reuseAnswers;
}

void AiRenameService::setBudget(std::optional<double> dollars)
{
    m_budget = dollars;
}

QString AiRenameService::budgetNotice(double dollars, int images)
{
    return tr("Budget of $%1 reached after %2 %3")
        .arg(QString::number(dollars, 'f', 2))
        .arg(images)
        .arg(images == 1 ? tr("image") : tr("images"));
}

void AiRenameService::setSleeper(Sleeper sleeper)
{
    m_sleeper = std::move(sleeper);
    m_run->sleeper = m_sleeper;
}

void AiRenameService::processImages(int batchSize, bool interactiveMode, const QList<FileItem> &files,
                                    bool humanReadableNames, const QList<PersonProfile> &profiles,
                                    int maxDimension, const QString &model,
                                    const std::optional<QString> &userContext)
{
    // One run per service; a second call replaces the first, which then ends silently.
    m_run->abandon();
    m_run = std::make_shared<AiRenameRun>();
    m_run->owner = this;
    m_run->api = m_api;
    m_run->sleeper = m_sleeper;
    m_run->budget = m_budget;
    m_run->maxDimension = maxDimension;

    RunInputs inputs;
    inputs.batchSize = qMax(1, batchSize);
    inputs.interactiveMode = interactiveMode;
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

    QTimer::singleShot(0, this, [run = m_run, inputs = std::move(inputs)] {
        // Detached: the run owns its state and ends by itself.
        [[maybe_unused]] QCoro::Task<> detached = execute(run, inputs);
    });
}

void AiRenameService::stopListening()
{
    m_run->abandon();
}

void AiRenameService::pause()
{
    m_run->pauseWaiter = std::make_shared<OneShotCompletion>();
}

void AiRenameService::resume()
{
    if (std::shared_ptr<OneShotCompletion> waiter = std::exchange(m_run->pauseWaiter, nullptr))
        waiter->complete();
}

void AiRenameService::cancel()
{
    m_run->cancelled = true;
    m_run->wake.request_stop(); // no retry after a cancel, so do not wait for one
}

void AiRenameService::provideUserInput(const QString &text)
{
    m_run->pendingAnswer = text;
    if (std::shared_ptr<OneShotCompletion> waiter = std::exchange(m_run->inputWaiter, nullptr))
        waiter->complete();
}

void AiRenameService::skipUserInput()
{
    m_run->pendingAnswer.reset();
    if (std::shared_ptr<OneShotCompletion> waiter = std::exchange(m_run->inputWaiter, nullptr))
        waiter->complete();
}

QCoro::Task<AnthropicResponse> AiRenameService::sendWithRetry(QList<AnthropicMessage> messages,
                                                              QString model, QString system,
                                                              int maxTokens)
{
    QCoro::Task<AnthropicResponse> sending = AiRenameRun::retrying(
        m_run, std::move(messages), std::move(model), std::move(system), maxTokens);
    co_return co_await sending;
}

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
        AiRenameProgress stopped{run->imagesDone - 1, QString(), AiRenameStatus::done, run->cost()};
        stopped.stopNotice = budgetNotice(run->budget.value_or(0), run->imagesDone);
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

    for (int start = 0; start < count; start += inputs.batchSize) {
        if (run->cancelled)
            co_return;
        const int end = qMin(start + inputs.batchSize, count);
        QList<AnthropicMessage> conversation;
        const QString system = AiRenamePrompts::batchSystemPrompt(
            inputs.humanReadableNames, contextSummary, inputs.userContext, knownPeople);

        bool sent = false; // the batch holds more than answers kept from earlier runs
        for (int index = start; index < end; ++index) {
            QCoro::Task<bool> image =
                processImage(run, inputs, index, system, conversation, knownNames, sent);
            if (!co_await image)
                co_return;
        }

        // A batch answered from the cache alone costs nothing, its summary included.
        if (run->cancelled || !sent)
            continue;
        const bool lastBatch = end == count;
        if (lastBatch && conversation.isEmpty())
            continue;
        if (!lastBatch)
            run->emitRecord(AiRenameProgress(end - 1, QString(), AiRenameStatus::summarizing, run->cost()));
        conversation.append(AnthropicMessage::user(
            {AnthropicContent::textBlock(AiRenamePrompts::summaryRequest())}));
        try {
            QCoro::Task<AnthropicResponse> summarising = AiRenameRun::request(
                run, conversation, inputs.model, system, AiRenameRun::outputBudget(2048));
            const AnthropicResponse summary = co_await summarising;
            if (!summary.text.isEmpty()) { // an answer cut off before any text is none
                batchSummaries.append(summary.text);
                if (!lastBatch)
                    contextSummary = summary.text;
            }
        } catch (const AnthropicApiException &) {
            // A missing summary costs context, not the run.
        }
    }
    QCoro::Task<> finishing =
        AiRenameRun::finish(run, int(inputs.images.size()), inputs.model, batchSummaries);
    co_await finishing;
}

QCoro::Task<bool> AiRenameService::processImage(std::shared_ptr<AiRenameRun> run,
                                                const RunInputs &inputs, int index,
                                                const QString &system,
                                                QList<AnthropicMessage> &conversation,
                                                QSet<QString> &knownNames, bool &sent)
{
    if (run->cancelled)
        co_return false;
    if (run->pauseWaiter) { // paused
        std::shared_ptr<OneShotCompletion> waiter = run->pauseWaiter;
        co_await waiter->wait();
        run->checkListened();
        if (run->cancelled) // cancelled while paused, then resumed: still cancelled
            co_return false;
    }

    const QString path = inputs.images[index].path();
    const QString name = inputs.images[index].name();
    run->emitRecord(AiRenameProgress(index, name, AiRenameStatus::processing, run->cost()));

    std::optional<QByteArray> key;
    if (inputs.cache) {
        QCoro::Task<std::optional<QByteArray>> keying = cacheKey(run, inputs, index, knownNames);
        key = co_await keying;
        run->checkListened();
    }
    const std::optional<QString> kept =
        key && inputs.reuseAnswers ? inputs.cache->find(*key) : std::nullopt;
    if (kept) {
        if (auto suggestion = AiRenameSuggestion::fromApiResponse(*kept, name, path)) {
            // The summary still hears of the photo, from the kept answer.
            conversation.append(AnthropicMessage::user({AnthropicContent::textBlock(
                AiRenamePrompts::imageRequest(index, inputs.images.size(), name))}));
            conversation.append(AnthropicMessage::assistantText(*kept));
            ++run->imagesDone;
            AiRenameProgress completed{index, name, AiRenameStatus::completed, run->cost()};
            completed.suggestion = suggestion;
            completed.fromCache = true;
            run->emitRecord(completed);
            co_return true;
        }
    }

    QCoro::Task<std::optional<PreparedImage>> preparing = run->prep.prepareForApi(path, inputs.maxDimension);
    const std::optional<PreparedImage> prepared = co_await preparing;
    run->checkListened();
    if (!prepared) {
        sent = true; // the batch is summarised as it always was; only kept answers skip that
        AiRenameProgress failed{index, name, AiRenameStatus::error, run->cost()};
        failed.error = QStringLiteral("Could not decode image");
        run->emitRecord(failed);
        co_return true;
    }

    conversation.append(AnthropicMessage::user(
        {AnthropicContent::imageBlock(prepared->mediaType, prepared->base64Data),
         AnthropicContent::textBlock(AiRenamePrompts::imageRequest(index, inputs.images.size(), name))}));

    std::optional<QString> imageError;
    sent = true;
    try {
        QCoro::Task<AnthropicResponse> analysing = AiRenameRun::request(
            run, conversation, inputs.model, system, AiRenameRun::outputBudget(1024));
        const AnthropicResponse answer = co_await analysing;
        appendAnswer(conversation, answer);
        QString finalText = answer.text;
        std::optional<AiRenameSuggestion> suggestion =
            AiRenameSuggestion::fromApiResponse(answer.text, name, path);
        if (!suggestion && answer.cutOff()) {
            AiRenameProgress failed{index, name, AiRenameStatus::error, run->cost()};
            failed.error = kCutOff;
            run->emitRecord(failed);
            co_return true;
        }

        bool ask = inputs.interactiveMode && suggestion && !suggestion->people.isEmpty();
        if (ask && suggestion->confidence == QLatin1String("high")) {
            ask = std::any_of(suggestion->people.cbegin(), suggestion->people.cend(),
                              [&](const QString &entry) {
                                  return !AiRenameNames::looksLikeName(entry, knownNames);
                              });
        }
        if (ask) {
            AiRenameProgress question{index, name, AiRenameStatus::awaitingUserInput, run->cost()};
            question.suggestion = suggestion;
            question.imagePath = path;
            question.peopleGuess = suggestion->people.join(QStringLiteral(", "));
            auto waiter = std::make_shared<OneShotCompletion>();
            run->inputWaiter = waiter;
            run->emitRecord(question);
            co_await waiter->wait();
            run->checkListened();

            const std::optional<QString> answerText = std::exchange(run->pendingAnswer, std::nullopt);
            if (answerText && !answerText->isEmpty()) {
                AiRenameNames::learnNames(*answerText, knownNames);
                conversation.append(AnthropicMessage::user(
                    {AnthropicContent::textBlock(AiRenamePrompts::identification(*answerText))}));
                QCoro::Task<AnthropicResponse> reanalysing = AiRenameRun::request(
                    run, conversation, inputs.model, system, AiRenameRun::outputBudget(1024));
                const AnthropicResponse revised = co_await reanalysing;
                appendAnswer(conversation, revised);
                if (auto better = AiRenameSuggestion::fromApiResponse(revised.text, name, path)) {
                    suggestion = better;
                    finalText = revised.text;
                }
            }
        }
        if (key && suggestion)
            inputs.cache->store(*key, finalText);
        ++run->imagesDone;
        AiRenameProgress completed{index, name, AiRenameStatus::completed, run->cost()};
        completed.suggestion = suggestion;
        run->emitRecord(completed);
    } catch (const AnthropicApiException &e) {
        imageError = e.message();
    }
    if (imageError) {
        AiRenameProgress failed{index, name, AiRenameStatus::error, run->cost()};
        failed.error = *imageError;
        run->emitRecord(failed);
    }
    co_return true;
}

QCoro::Task<std::optional<QByteArray>> AiRenameService::cacheKey(std::shared_ptr<AiRenameRun> run,
                                                                 const RunInputs &inputs,
                                                                 int index,
                                                                 QSet<QString> knownNames)
{
    AiAnswerKey key;
    key.path = inputs.images[index].path();
    key.fileName = inputs.images[index].name();
    key.provider = run->api->name();
    key.destination = run->api->destination();
    key.model = inputs.model;
    key.maxDimension = inputs.maxDimension;
    // What earlier batches of this very run said is left out: no two runs share it.
    key.prompt = AiRenamePrompts::batchSystemPrompt(
        inputs.humanReadableNames, QString(), inputs.userContext,
        PersonProfile::toSystemPromptSection(inputs.profiles));
    key.knownNames = QStringList(knownNames.cbegin(), knownNames.cend());
    key.interactive = inputs.interactiveMode;
    QCoro::Task<std::optional<QByteArray>> keying = AiAnswerKey::of(std::move(key));
    co_return co_await keying;
}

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

} // namespace tarvik
