/*
 * Takes one photo of a rename batch from cache lookup to suggestion. A usable kept answer ends the
 * step early; otherwise the picture is prepared, sent within the running conversation and, in
 * interactive mode, may lead to a question about its people and a second request. Progress goes
 * out as records through the run, while the conversation and known names are the caller's and
 * carry over to later photos. The result is false only when the run was cancelled; a photo that
 * fails still gives true, so its error does not read as a cancellation.
 */
#include "services/ai/ai_image_step.h"

#include "models/anthropic_api_exception.h"
#include "services/ai/ai_answer_key.h"
#include "services/ai/ai_provider.h"
#include "services/ai/ai_rename_names.h"
#include "services/ai/ai_rename_prompts.h"
#include "services/ai/ai_rename_run.h"
#include "services/ai/ai_result_cache.h"

#include <algorithm>

namespace tarvik {

namespace {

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

QCoro::Task<bool> AiImageStep::run(std::shared_ptr<AiRenameRun> run,
                                    const AiRenameInputs &inputs, int index,
                                    const QString &system,
                                    QList<AnthropicMessage> &conversation,
                                    QSet<QString> &knownNames, bool &sent)
{
    if (run->cancelled)
        co_return false;
    if (run->pauseWaiter) { // paused
        // Our own copy keeps the waiter alive until the wait is over, even if the run lets go of
        // it on resuming.
        std::shared_ptr<OneShotCompletion> waiter = run->pauseWaiter;
        co_await waiter->wait();
        run->checkListened();
        if (run->cancelled) // cancelled while paused, then resumed: still cancelled
            co_return false;
    }

    const QString path = inputs.images[index].path();
    const QString name = inputs.images[index].name();
    run->emitRecord(AiRenameProgress(index, name, AiRenameStatus::processing, run->cost()));

    // Made before any question is asked, so names learned from this photo are not part of its key.
    // A later run that starts with the same names can then find the answer.
    std::optional<AiAnswerKey::Keys> key;
    if (inputs.cache) {
        QCoro::Task<std::optional<AiAnswerKey::Keys>> keying =
            cacheKey(run, inputs, index, knownNames);
        key = co_await keying;
        run->checkListened();
    }
    std::optional<QString> kept =
        key && inputs.reuseAnswers ? inputs.cache->find(key->exact) : std::nullopt;
    if (!kept && key && inputs.reuseAnswers)
        kept = inputs.cache->find(key->withoutPeople); // kept only for photos of nobody
    if (kept) {
        // A kept text that no longer gives a suggestion is passed over, and the photo is sent as
        // if nothing had been kept. On success `sent` is left as it was.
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
        // A cut-off answer fails the photo only if no suggestion could be read from it; one that
        // still parses is used like any other.
        if (!suggestion && answer.cutOff()) {
            AiRenameProgress failed{index, name, AiRenameStatus::error, run->cost()};
            failed.error = kCutOff;
            run->emitRecord(failed);
            co_return true;
        }

        // Without high confidence, any people in the suggestion lead to a question. With it, the
        // user is asked only if at least one entry does not look like a name given the known ones.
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
            // In place before the record goes out, so an answer given while the record is being
            // handled already finds its waiter.
            run->inputWaiter = waiter;
            run->emitRecord(question);
            co_await waiter->wait();
            run->checkListened();

            // Taken out of the run, so the next question cannot pick up this answer. With no
            // answer or an empty one, the first suggestion stands.
            const std::optional<QString> answerText = std::exchange(run->pendingAnswer, std::nullopt);
            if (answerText && !answerText->isEmpty()) {
                // Adds to the caller's set, so later photos are judged, and their keys made, with
                // these names known.
                AiRenameNames::learnNames(*answerText, knownNames);
                conversation.append(AnthropicMessage::user(
                    {AnthropicContent::textBlock(AiRenamePrompts::identification(*answerText))}));
                QCoro::Task<AnthropicResponse> reanalysing = AiRenameRun::request(
                    run, conversation, inputs.model, system, AiRenameRun::outputBudget(1024));
                const AnthropicResponse revised = co_await reanalysing;
                appendAnswer(conversation, revised);
                // The revised text replaces the first only if it parses. Suggestion and text
                // change together, so the cache stores the text that the suggestion came from.
                if (auto better = AiRenameSuggestion::fromApiResponse(revised.text, name, path)) {
                    suggestion = better;
                    finalText = revised.text;
                }
            }
        }
        // The final suggestion picks the key: one without people is stored where a run with other
        // remembered people finds it too. This happens even when reuseAnswers is off, so such a
        // run still fills the cache.
        if (key && suggestion)
            inputs.cache->store(suggestion->people.isEmpty() ? key->withoutPeople : key->exact,
                                finalText);
        // An answer that was not cut off but gave no suggestion also ends here: completed, with an
        // empty suggestion and nothing stored.
        ++run->imagesDone;
        AiRenameProgress completed{index, name, AiRenameStatus::completed, run->cost()};
        completed.suggestion = suggestion;
        run->emitRecord(completed);
    } catch (const AnthropicApiException &e) {
        // A service error, from the first request or the one after the question, becomes this
        // photo's error record.
        imageError = e.message();
    }
    if (imageError) {
        AiRenameProgress failed{index, name, AiRenameStatus::error, run->cost()};
        failed.error = *imageError;
        run->emitRecord(failed);
    }
    co_return true;
}

// Collects what the model will be told about this photo. The known names come in by value, so the
// key rests on the set as it was at the call, even if the caller's changes during the hashing.
QCoro::Task<std::optional<AiAnswerKey::Keys>> AiImageStep::cacheKey(
    std::shared_ptr<AiRenameRun> run, const AiRenameInputs &inputs, int index,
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
    key.prompt = AiRenamePrompts::batchSystemPrompt(inputs.humanReadableNames, QString(),
                                                    inputs.userContext, QString());
    key.peopleSection = PersonProfile::toSystemPromptSection(inputs.profiles);
    key.knownNames = QStringList(knownNames.cbegin(), knownNames.cend());
    key.interactive = inputs.interactiveMode;
    QCoro::Task<std::optional<AiAnswerKey::Keys>> keying = AiAnswerKey::of(std::move(key));
    co_return co_await keying;
}

} // namespace tarvik
