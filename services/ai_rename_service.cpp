/*
 * Sends images to an AI model batch by batch, reports a naming suggestion for each, and closes
 * with a narrative and a list of people drawn from the batch summaries. processImages starts
 * execute, which turns the outcome of runBatches into the closing signals; runBatches calls
 * processImage, and their API calls go through request and retrying. The control methods act on a
 * Run object shared with the coroutine, which looks at its flags between awaits. A cancelled run
 * still ends with finished; an abandoned one ends without another signal.
 */
#include "services/ai_rename_service.h"

#include "models/anthropic_api_exception.h"
#include "services/ai_rename_prompts.h"
#include "services/anthropic_service.h"
#include "services/image_prep_service.h"
#include "services/one_shot_completion.h"

#include <QPointer>
#include <algorithm>
#include <QRegularExpression>
#include <QTimer>

namespace {

// Thrown inside a run once its listener has gone; ends the run silently.
struct RunAbandoned
{
};

// Runs of white space and commas count as one separator, so "Anna, Bob" gives two words.
const QRegularExpression &wordSeparators()
{
    static const QRegularExpression pattern(QStringLiteral("[\\s,]+"));
    return pattern;
}

QCoro::Task<> timerSleep(std::chrono::milliseconds duration, std::stop_token stop)
{
    // Declared first so that it is destroyed last: the timer's connection and the stop callback
    // both refer to it.
    OneShotCompletion done;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&done] { done.complete(); });
    timer.start(duration);
    // If stop was already requested, the callback runs right here, before the wait below begins,
    // and the sleep ends at once.
    std::stop_callback onStop(stop, [&done] { done.complete(); });
    co_await done.wait();
}

// Names and aliases are lower-cased because looksLikeName compares them with lower-cased entries.
QSet<QString> knownNamesOf(const QList<PersonProfile> &profiles)
{
    QSet<QString> names;
    const auto add = [&names](const QString &name) {
        // An empty name would occur in every entry and make every description a name.
        if (!name.trimmed().isEmpty())
            names.insert(name.toLower());
    };
    for (const PersonProfile &profile : profiles) {
        add(profile.name);
        for (const QString &alias : profile.aliases)
            add(alias);
    }
    return names;
}

// Words of the user's answer that start with a capital letter count as names.
void learnNames(const QString &answer, QSet<QString> &knownNames)
{
    for (const QString &word : answer.split(wordSeparators(), Qt::SkipEmptyParts)) {
        // A letter outside the basic plane takes two code units. The test below needs a character
        // that differs from its lower case and equals its upper case, so digits and scripts
        // without case don't count: "my Aunt Rosa, 2020" teaches "aunt" and "rosa".
        const QString first = word.left(word.front().isHighSurrogate() ? 2 : 1);
        if (first != first.toLower() && first == first.toUpper())
            knownNames.insert(word.toLower());
    }
}

} // namespace

// The run's own copy of the arguments, since processImages takes several by reference and returns
// before the run begins.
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
};

// The state a run shares with the service's control operations. The run holds
// it alive by itself, so the service may be destroyed at any await.
struct AiRenameService::Run
{
    // Becomes null when the service is destroyed, so it has to be checked again after each await
    // or signal.
    QPointer<AiRenameService> owner;
    std::shared_ptr<AnthropicService> api;
    ImagePrepService prep;
    Sleeper sleeper;

    // Cancelling lets the request under way finish and be reported; abandoning ends the run
    // without a word.
    bool cancelled = false;
    bool abandoned = false;
    // Being set is what marks the run as paused.
    std::shared_ptr<OneShotCompletion> pauseWaiter;
    std::shared_ptr<OneShotCompletion> inputWaiter;
    // Nothing here when the question is answered means that the user skipped it.
    std::optional<QString> pendingAnswer;
    std::stop_source wake;  // ends a retry wait early (cancel, abandonment)
    std::stop_source abort; // ends the request under way (abandonment only)

    // Totals over the answered requests of this run; a failed request adds nothing.
    qint64 inputTokens = 0;
    qint64 outputTokens = 0;

    double cost() const { return AnthropicService::estimateCost(inputTokens, outputTokens); }

    bool listened() const { return !abandoned && owner; }
    // Called after awaits, where the service may have been destroyed or replaced in the meantime.
    // The exception unwinds the run up to execute.
    void checkListened() const
    {
        if (!listened())
            throw RunAbandoned();
    }

    void emitRecord(const AiRenameProgress &record)
    {
        checkListened();
        Q_EMIT owner->progress(record);
        checkListened(); // the listener may stop listening from its slot
    }

    void abandon()
    {
        // Set before anything is woken, so that a run resumed by one of the calls below already
        // sees it. Those calls cover each place where a run can wait: a retry, a request, a pause
        // and a question.
        abandoned = true;
        wake.request_stop();
        abort.request_stop();
        if (pauseWaiter)
            pauseWaiter->complete();
        if (inputWaiter)
            inputWaiter->complete();
    }
};

AiRenameService::AiRenameService(std::shared_ptr<AnthropicService> api, QObject *parent)
    : QObject(parent), m_api(std::move(api)), m_sleeper(&timerSleep)
{
    // An idle run, so that the control methods and sendWithRetry have an object to work on before
    // the first processImages.
    m_run = std::make_shared<Run>();
    m_run->owner = this;
    m_run->api = m_api;
    m_run->sleeper = m_sleeper;
}

AiRenameService::~AiRenameService()
{
    m_run->abandon();
}

void AiRenameService::setSleeper(Sleeper sleeper)
{
    m_sleeper = std::move(sleeper);
    // A run already started uses the new sleeper from its next retry wait on.
    m_run->sleeper = m_sleeper;
}

void AiRenameService::processImages(int batchSize, bool interactiveMode, const QList<FileItem> &files,
                                    bool humanReadableNames, const QList<PersonProfile> &profiles,
                                    int maxDimension, const QString &model,
                                    const std::optional<QString> &userContext)
{
    // One run per service; a second call replaces the first, which then ends silently.
    m_run->abandon();
    m_run = std::make_shared<Run>();
    m_run->owner = this;
    m_run->api = m_api;
    m_run->sleeper = m_sleeper;

    RunInputs inputs;
    // The batch loop advances by this number and would never end with 0.
    inputs.batchSize = qMax(1, batchSize);
    inputs.interactiveMode = interactiveMode;
    // Indexes in the progress records count images only: with a text file before one picture, the
    // picture has index 0.
    for (const FileItem &file : files) {
        if (file.isImage())
            inputs.images.append(file);
    }
    inputs.humanReadableNames = humanReadableNames;
    inputs.profiles = profiles;
    inputs.maxDimension = maxDimension;
    inputs.model = model;
    inputs.userContext = userContext.value_or(QString());

    // Deferred to the event loop, so no signal arrives before this call returns, and a pause or
    // cancel made straight afterwards still comes before the first image. With this as context,
    // nothing starts if the service is destroyed first. The captured run stays the same even if a
    // second call replaces m_run.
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
    // Looked at only before an image: the one under way is finished first, and the requests for
    // summaries, narrative and people are not held back.
    m_run->pauseWaiter = std::make_shared<OneShotCompletion>();
}

void AiRenameService::resume()
{
    // Cleared before it is completed, so the woken run no longer counts as paused.
    if (std::shared_ptr<OneShotCompletion> waiter = std::exchange(m_run->pauseWaiter, nullptr))
        waiter->complete();
}

void AiRenameService::cancel()
{
    // Completes no waiter: a run that is paused or waiting for an answer notices the cancel only
    // after resume, provideUserInput or skipUserInput.
    m_run->cancelled = true;
    m_run->wake.request_stop(); // no retry after a cancel, so do not wait for one
}

void AiRenameService::provideUserInput(const QString &text)
{
    // Stored before the waiter is completed, because the run reads it as soon as it wakes.
    m_run->pendingAnswer = text;
    if (std::shared_ptr<OneShotCompletion> waiter = std::exchange(m_run->inputWaiter, nullptr))
        waiter->complete();
}

void AiRenameService::skipUserInput()
{
    // Clears any answer given earlier, which the open question would otherwise take as its own.
    m_run->pendingAnswer.reset();
    if (std::shared_ptr<OneShotCompletion> waiter = std::exchange(m_run->inputWaiter, nullptr))
        waiter->complete();
}

QCoro::Task<AnthropicResponse> AiRenameService::sendWithRetry(QList<AnthropicMessage> messages,
                                                              QString model, QString system,
                                                              int maxTokens)
{
    // Goes past request, so these tokens don't enter the run's cost. The call is tied to the run
    // that is current now and is aborted with it.
    QCoro::Task<AnthropicResponse> sending = retrying(m_run, std::move(messages), std::move(model),
                                                      std::move(system), maxTokens);
    co_return co_await sending;
}

QCoro::Task<AnthropicResponse> AiRenameService::retrying(std::shared_ptr<Run> run,
                                                         QList<AnthropicMessage> messages,
                                                         QString model, QString system, int maxTokens)
{
    for (int attempt = 0;; ++attempt) {
        // co_await is not allowed inside a catch block, so the exception is kept here and the wait
        // happens after the handler.
        std::optional<AnthropicApiException> rateLimited;
        try {
            // The arguments are passed without moving them, because a later attempt needs them
            // again. The abort token is used, not wake, so a cancel leaves this request alone.
            QCoro::Task<AnthropicResponse> call =
                run->api->sendMessage(model, maxTokens, messages, system, run->abort.get_token());
            AnthropicResponse answer = co_await call;
            co_return answer;
        } catch (const AnthropicApiException &e) {
            // Only status 429 is retried, and at most twice: attempts 0 and 1 may wait, attempt 2
            // passes the error on.
            if (e.statusCode() != 429 || attempt >= 2)
                throw;
            rateLimited = e;
        }
        run->checkListened();
        // The server's own wait wins; without one it is 5 seconds after the first attempt and 10
        // after the second. The clamp keeps either between zero and maxRetryWait.
        std::chrono::seconds wait = rateLimited->retryAfter().value_or(std::chrono::seconds(5 * (attempt + 1)));
        wait = std::clamp(wait, std::chrono::seconds(0), maxRetryWait);
        QCoro::Task<> sleeping = run->sleeper(wait, run->wake.get_token());
        co_await sleeping;
        run->checkListened();
        if (run->cancelled) // a retry would be a new request
            throw *rateLimited;
    }
}

QCoro::Task<AnthropicResponse> AiRenameService::request(std::shared_ptr<Run> run,
                                                        QList<AnthropicMessage> messages, QString model,
                                                        QString system, int maxTokens)
{
    // Checked before sending so that an abandoned run starts no new request, and again afterwards
    // before the tokens are counted.
    run->checkListened();
    QCoro::Task<AnthropicResponse> sending =
        retrying(run, std::move(messages), std::move(model), std::move(system), maxTokens);
    AnthropicResponse answer = co_await sending;
    run->checkListened();
    run->inputTokens += answer.inputTokens;
    run->outputTokens += answer.outputTokens;
    co_return answer;
}

QCoro::Task<> AiRenameService::execute(std::shared_ptr<Run> run, RunInputs inputs)
{
    std::optional<QString> failure;
    try {
        // runBatches takes inputs by reference; they live in this coroutine's frame, which lasts
        // until the await is over.
        QCoro::Task<> batches = runBatches(run, inputs);
        co_await batches;
    } catch (const RunAbandoned &) {
        co_return;
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!run->listened())
        co_return;
    // A slot of failed may destroy the service or stop listening, hence the second test before
    // finished. After a failure both signals go out.
    QPointer<AiRenameService> owner = run->owner;
    if (failure)
        Q_EMIT owner->failed(*failure);
    if (owner && !run->abandoned)
        Q_EMIT owner->finished();
}

QCoro::Task<> AiRenameService::runBatches(std::shared_ptr<Run> run, const RunInputs &inputs)
{
    // Without images there is no done record, only the finished signal from execute.
    const int count = inputs.images.size();
    if (count == 0)
        co_return;
    QSet<QString> knownNames = knownNamesOf(inputs.profiles);
    QStringList batchSummaries;
    QString contextSummary;
    const QString knownPeople = PersonProfile::toSystemPromptSection(inputs.profiles);

    // Five images with a batch size of 2 give the ranges 0–1, 2–3 and 4.
    for (int start = 0; start < count; start += inputs.batchSize) {
        if (run->cancelled)
            co_return;
        const int end = qMin(start + inputs.batchSize, count);
        // Each batch starts a new conversation, which keeps the images of earlier batches out of
        // later requests. What carries over is contextSummary, inside the system prompt.
        QList<AnthropicMessage> conversation;
        const QString system = AiRenamePrompts::batchSystemPrompt(
            inputs.humanReadableNames, contextSummary, inputs.userContext, knownPeople);

        for (int index = start; index < end; ++index) {
            QCoro::Task<bool> image =
                processImage(run, inputs, index, system, conversation, knownNames);
            // False means cancelled, and the run then ends without a done record. A failed image
            // gives true.
            if (!co_await image)
                co_return;
        }

        // With batches left, the check at the loop head ends the run. After the last batch the
        // loop simply ends, and the done record still goes out, without narrative or people.
        if (run->cancelled)
            continue;
        const bool lastBatch = end == count;
        // No image of the last batch could be decoded, so there is nothing to summarise.
        if (lastBatch && conversation.isEmpty())
            continue;
        if (!lastBatch)
            run->emitRecord(AiRenameProgress(end - 1, QString(), AiRenameStatus::summarizing, run->cost()));
        conversation.append(AnthropicMessage::user(
            {AnthropicContent::textBlock(AiRenamePrompts::summaryRequest())}));
        try {
            QCoro::Task<AnthropicResponse> summarising =
                request(run, conversation, inputs.model, system, 2048);
            const AnthropicResponse summary = co_await summarising;
            // Every summary feeds the closing requests, while only the latest one is context for
            // the next batch. If a request fails, the older context stays in use.
            batchSummaries.append(summary.text);
            if (!lastBatch)
                contextSummary = summary.text;
        } catch (const AnthropicApiException &) {
            // A missing summary costs context, not the run.
        }
    }

    std::optional<QString> narrative;
    QList<PersonProfile> discoveredPeople;
    if (!batchSummaries.isEmpty() && !run->cancelled) {
        try {
            QCoro::Task<AnthropicResponse> writing = request(
                run,
                {AnthropicMessage::user(
                    {AnthropicContent::textBlock(AiRenamePrompts::narrativeRequest(batchSummaries))})},
                inputs.model, AiRenamePrompts::narrativeSystemPrompt(), 4096);
            const AnthropicResponse answer = co_await writing;
            narrative = answer.text;
        } catch (const AnthropicApiException &) {
        }
    }
    // Cancel is tested again because it may have come during the narrative request. The two
    // requests are independent: if one fails, the result of the other is kept.
    if (!batchSummaries.isEmpty() && !run->cancelled) {
        try {
            QCoro::Task<AnthropicResponse> listing = request(
                run,
                {AnthropicMessage::user(
                    {AnthropicContent::textBlock(AiRenamePrompts::peopleRequest(batchSummaries))})},
                inputs.model, AiRenamePrompts::peopleSystemPrompt(), 2048);
            const AnthropicResponse answer = co_await listing;
            discoveredPeople = PersonProfile::fromApiResponse(answer.text);
        } catch (const AnthropicApiException &) {
        }
    }
    AiRenameProgress done{count - 1, QString(), AiRenameStatus::done, run->cost()};
    done.narrativeSummary = narrative;
    done.discoveredPeople = discoveredPeople;
    run->emitRecord(done);
}

QCoro::Task<bool> AiRenameService::processImage(std::shared_ptr<Run> run, const RunInputs &inputs,
                                                int index, const QString &system,
                                                QList<AnthropicMessage> &conversation,
                                                QSet<QString> &knownNames)
{
    if (run->cancelled)
        co_return false;
    if (run->pauseWaiter) { // paused
        // resume clears the run's pointer before completing the waiter, so this copy keeps the
        // object alive through the wait.
        std::shared_ptr<OneShotCompletion> waiter = run->pauseWaiter;
        co_await waiter->wait();
        run->checkListened();
        if (run->cancelled) // cancelled while paused, then resumed: still cancelled
            co_return false;
    }

    const QString path = inputs.images[index].path();
    const QString name = inputs.images[index].name();
    run->emitRecord(AiRenameProgress(index, name, AiRenameStatus::processing, run->cost()));

    QCoro::Task<std::optional<PreparedImage>> preparing = run->prep.prepareForApi(path, inputs.maxDimension);
    const std::optional<PreparedImage> prepared = co_await preparing;
    run->checkListened();
    // The conversation is still untouched here, so later requests carry no trace of the image.
    // True lets the batch go on.
    if (!prepared) {
        AiRenameProgress failed{index, name, AiRenameStatus::error, run->cost()};
        failed.error = QStringLiteral("Could not decode image");
        run->emitRecord(failed);
        co_return true;
    }

    conversation.append(AnthropicMessage::user(
        {AnthropicContent::imageBlock(prepared->mediaType, prepared->base64Data),
         AnthropicContent::textBlock(AiRenamePrompts::imageRequest(index, inputs.images.size(), name))}));

    std::optional<QString> apiError;
    try {
        // The whole conversation goes along each time, so the model sees the earlier images and
        // answers of this batch, and the input grows with each image.
        QCoro::Task<AnthropicResponse> analysing = request(run, conversation, inputs.model, system, 1024);
        const AnthropicResponse answer = co_await analysing;
        conversation.append(AnthropicMessage::assistantText(answer.text));
        std::optional<AiRenameSuggestion> suggestion =
            AiRenameSuggestion::fromApiResponse(answer.text, name, path);

        // Asks only when people were found. Any confidence other than "high" is enough to ask;
        // with "high", at least one entry must not look like a name: ["Anna", "young man"] asks
        // because of the second.
        bool ask = inputs.interactiveMode && suggestion && !suggestion->people.isEmpty();
        if (ask && suggestion->confidence == QLatin1String("high")) {
            ask = std::any_of(suggestion->people.cbegin(), suggestion->people.cend(),
                              [&](const QString &entry) { return !looksLikeName(entry, knownNames); });
        }
        if (ask) {
            AiRenameProgress question{index, name, AiRenameStatus::awaitingUserInput, run->cost()};
            question.suggestion = suggestion;
            question.imagePath = path;
            question.peopleGuess = suggestion->people.join(QStringLiteral(", "));
            auto waiter = std::make_shared<OneShotCompletion>();
            // Must be in place before the question is emitted, since the listener may answer from
            // within its slot, and that answer has to find the waiter.
            run->inputWaiter = waiter;
            run->emitRecord(question);
            co_await waiter->wait();
            run->checkListened();

            // Taken and cleared in one step, so that the next question can't see it. A skipped or
            // empty answer keeps the first suggestion.
            const std::optional<QString> answerText = std::exchange(run->pendingAnswer, std::nullopt);
            if (answerText && !answerText->isEmpty()) {
                learnNames(*answerText, knownNames);
                conversation.append(AnthropicMessage::user(
                    {AnthropicContent::textBlock(AiRenamePrompts::identification(*answerText))}));
                QCoro::Task<AnthropicResponse> reanalysing =
                    request(run, conversation, inputs.model, system, 1024);
                const AnthropicResponse revised = co_await reanalysing;
                conversation.append(AnthropicMessage::assistantText(revised.text));
                // The first suggestion stays when the revised answer yields none.
                if (auto better = AiRenameSuggestion::fromApiResponse(revised.text, name, path))
                    suggestion = better;
            }
        }
        AiRenameProgress completed{index, name, AiRenameStatus::completed, run->cost()};
        completed.suggestion = suggestion;
        run->emitRecord(completed);
    } catch (const AnthropicApiException &e) {
        // An API error costs this image only: it is reported below and the run goes on.
        apiError = e.message();
    }
    if (apiError) {
        AiRenameProgress failed{index, name, AiRenameStatus::error, run->cost()};
        failed.error = *apiError;
        run->emitRecord(failed);
    }
    co_return true;
}

double AiRenameService::estimateCost(int imageCount, int maxDimension)
{
    // Widened to 64 bits because the square of a large side would overflow an int. Each image
    // counts as a full square, and adding 749 rounds the division up: for 1024, 1,048,576 / 750
    // gives 1399, plus 585 makes 1984 input tokens. Summaries and the closing requests are not
    // included.
    const qint64 side = maxDimension;
    const qint64 inputPerImage = (side * side + 749) / 750 + 85 + 500;
    return AnthropicService::estimateCost(imageCount * inputPerImage, qint64(imageCount) * 200);
}

bool AiRenameService::looksLikeName(const QString &entry, const QSet<QString> &knownNames)
{
    const QString s = entry.toLower().trimmed();
    // Known names go first and may stand anywhere in the entry, so "young Anna" is a name once
    // "anna" is known, although its first word is generic.
    for (const QString &name : knownNames) {
        if (!name.isEmpty() && s.contains(name))
            return true;
    }
    static const QSet<QString> genericWords{
        QStringLiteral("man"),        QStringLiteral("woman"),   QStringLiteral("boy"),
        QStringLiteral("girl"),       QStringLiteral("child"),   QStringLiteral("person"),
        QStringLiteral("baby"),       QStringLiteral("young"),   QStringLiteral("old"),
        QStringLiteral("older"),      QStringLiteral("elderly"), QStringLiteral("middle-aged"),
        QStringLiteral("teenage"),    QStringLiteral("adult"),   QStringLiteral("male"),
        QStringLiteral("female"),     QStringLiteral("someone"), QStringLiteral("figure"),
        QStringLiteral("individual"),
    };
    const QStringList words = s.split(wordSeparators(), Qt::SkipEmptyParts);
    // Only the first word decides: "man in a red hat" is a description, "Rosa" a name. value(0)
    // gives an empty string, not a failure, when there are no words.
    return !genericWords.contains(words.value(0));
}
