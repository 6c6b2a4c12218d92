/*
 * Asks an AI provider for names for a set of images and either prints the run as JSON lines or
 * applies the names. Options are settled first, each falling back on the user's settings, then the
 * key, the images and the provider, so a usage error ends the command before anything is sent.
 * AiRenameService reports through signals; the handlers gather counts, suggestions, narrative and
 * people in execute()'s locals. Once `finished` arrives, those locals decide the exit status and
 * what goes to SuggestApply.
 */
#include "cli/suggest_command.h"

#include "cli/cli_file_items.h"
#include "cli/cli_interrupt.h"
#include "cli/cli_output.h"
#include "cli/one_run_preference_store.h"
#include "cli/suggest_apply.h"
#include "cli/suggest_records.h"
#include "services/ai/ai_rename_applier.h"
#include "services/ai/ai_rename_service.h"
#include "services/ai/ai_result_cache.h"
#include "services/ai/anthropic_service.h"
#include "services/ai/api_key_service.h"
#include "services/ai/openai_compatible_service.h"
#include "services/ai/people_memory.h"
#include "services/platform/preferences_service.h"

#include <QCoroSignal>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <memory>

namespace tarvik {

namespace {

// Option names without their dashes, shared by configure() and execute().
const QString kBatchSize = QStringLiteral("batch-size");
const QString kQuality = QStringLiteral("quality");
const QString kModel = QStringLiteral("model");
const QString kContext = QStringLiteral("context");
const QString kHyphenated = QStringLiteral("hyphenated");
const QString kApply = QStringLiteral("apply");
const QString kRememberPeople = QStringLiteral("remember-people");
const QString kProvider = QStringLiteral("provider");
const QString kEndpoint = QStringLiteral("endpoint");
const QString kBudget = QStringLiteral("budget");
const QString kNoCache = QStringLiteral("no-cache");
// The two values a provider may have, whether it comes from --provider or from the settings.
const QString kAnthropic = QStringLiteral("anthropic");
const QString kCompatible = QStringLiteral("openai-compatible");

// The window keeps the key in the desktop's credential store; an environment
// variable lets scripts and machines without a keyring give one for a run.
QCoro::Task<std::optional<QString>> apiKey()
{
    // A variable that is set but empty counts as not set, so the stored key is used.
    const QString fromEnvironment = qEnvironmentVariable("ANTHROPIC_API_KEY");
    if (!fromEnvironment.isEmpty())
        co_return fromEnvironment;
    QCoro::Task<std::optional<QString>> reading = apiKeyService().getApiKey();
    co_return co_await reading;
}

// A chat-completions server needs no key; one saved for it, or given for this
// run, goes to that server alone.
QCoro::Task<std::optional<QString>> serverKey()
{
    // Kept apart from ANTHROPIC_API_KEY so that neither provider is sent the other's key. Finding
    // no key is no error here: execute() goes on with an empty one.
    const QString fromEnvironment = qEnvironmentVariable("TARVIK_SERVER_API_KEY");
    if (!fromEnvironment.isEmpty())
        co_return fromEnvironment;
    QCoro::Task<std::optional<QString>> reading = compatibleServerKeyService().getApiKey();
    co_return co_await reading;
}

std::optional<double> dollars(const QString &text)
{
    bool ok = false;
    const double amount = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(amount) && amount >= 0 ? std::optional<double>(amount)
                                                      : std::nullopt;
}

// Whole numbers above zero: "20" gives 20, while "0", "-3", "12.5" and a value too large for int
// give nullopt.
std::optional<int> positiveNumber(const QString &text)
{
    bool ok = false;
    const int number = text.toInt(&ok);
    return ok && number > 0 ? std::optional<int>(number) : std::nullopt;
}

} // namespace

// The help promises record fields, exit behaviour and wording that other code produces, so a
// change there has to be repeated in this text.
QString SuggestCommand::summary() const
{
    return headline() + QStringLiteral(
        "\nEach record of the run is one JSON line (status, index, fileName, suggestion,\n"
        "error, cost, fromCache); the last (\"done\") adds why the run stopped early\n"
        "(\"stopped\", the budget), the narrative and the people met.\n"
        "With --apply it prints no records: it renames every image as suggested, with\n"
        "the date prefix, file dates, EXIF dates, title and caption of the window's\n"
        "\"Apply\", saves _AI_Photo_Narrative.md beside the photos and prints one line\n"
        "per file: \"old -> new\", or the error on standard error.\n"
        "The API key comes from ANTHROPIC_API_KEY when set, else from the credential\n"
        "store where Tarvik's AI settings keep it. Defaults come from your settings.\n"
        "With --provider openai-compatible the photos go to a chat-completions server\n"
        "(--endpoint, default from your settings or http://127.0.0.1:11434/v1) and no key\n"
        "is needed; TARVIK_SERVER_API_KEY, or the key saved for that server, is sent to it.\n"
        "Answers are kept in your cache folder, so unchanged photos cost nothing the\n"
        "second time; --no-cache sends every image. A run stopped by --budget prints\n"
        "\"Budget of $X reached after N images\" on standard error and exits 1.");
}

// No default values are declared, because the defaults live in the user's settings. That is why
// execute() asks isSet() before it reads an option's value.
void SuggestCommand::configure(QCommandLineParser &parser)
{
    parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("The images."),
                                 QStringLiteral("file..."));
    parser.addOption(QCommandLineOption(
        kBatchSize, QStringLiteral("Images per conversation before the model summarises."),
        QStringLiteral("n")));
    parser.addOption(QCommandLineOption(
        kQuality, QStringLiteral("Longest side, in pixels, of the images sent."),
        QStringLiteral("px")));
    parser.addOption(QCommandLineOption(kModel, QStringLiteral("The model to ask."),
                                        QStringLiteral("id")));
    parser.addOption(QCommandLineOption(
        kContext, QStringLiteral("What the photos are about, for the model."),
        QStringLiteral("text")));
    parser.addOption(QCommandLineOption(
        kHyphenated, QStringLiteral("Names in hyphenated-lower-case instead of readable words.")));
    parser.addOption(QCommandLineOption(
        kApply, QStringLiteral("Rename the images as suggested (your date-prefix and title "
                               "settings apply).")));
    parser.addOption(QCommandLineOption(
        kRememberPeople, QStringLiteral("Remember the people the run named for later runs, "
                                        "as the window's \"Remember\" does.")));
    parser.addOption(QCommandLineOption(
        kProvider, QStringLiteral("Where the photos go: anthropic or openai-compatible."),
        QStringLiteral("name")));
    parser.addOption(QCommandLineOption(
        kEndpoint, QStringLiteral("The compatible server's base URL."), QStringLiteral("url")));
    parser.addOption(QCommandLineOption(
        kBudget, QStringLiteral("Send no request that could take the run's cost past this."),
        QStringLiteral("dollars")));
    parser.addOption(QCommandLineOption(
        kNoCache, QStringLiteral("Send every image, even one analysed before.")));
}

QCoro::Task<int> SuggestCommand::execute(const QCommandLineParser &parser)
{
    const QStringList arguments = positional(parser);
    if (arguments.isEmpty())
        co_return usage(QStringLiteral("expects at least one image"));

    // Has to finish before any setting is read below. The user's store is wrapped so that this run
    // reads its values but does not write back to it.
    QCoro::Task<> loading = preferencesService().init(
        std::make_shared<OneRunPreferenceStore>(OneRunPreferenceStore::userStore(), QVariantMap{}));
    co_await loading;
    const PreferencesService &settings = preferencesService();
    // Saved values are clamped, not refused: a batch size of 0 becomes 1 and 5000 becomes 1000.
    // Clamping as qint64 first keeps the narrowing to int from overflowing. A bad option, by
    // contrast, ends the command with a message.
    int batchSize = int(std::clamp<qint64>(settings.aiBatchSize(), 1, 1000));
    int quality = int(std::clamp<qint64>(settings.aiImageQuality(), 1, 100000));
    if (parser.isSet(kBatchSize)) {
        const std::optional<int> number = positiveNumber(value(parser, kBatchSize));
        if (!number)
            co_return usage(QStringLiteral("--batch-size expects a positive whole number"));
        batchSize = *number;
    }
    if (parser.isSet(kQuality)) {
        const std::optional<int> number = positiveNumber(value(parser, kQuality));
        if (!number)
            co_return usage(QStringLiteral("--quality expects a positive number of pixels"));
        quality = *number;
    }
    const QString provider = parser.isSet(kProvider) ? value(parser, kProvider).trimmed()
                                                     : settings.aiProvider();
    // Covers the saved setting as well as the option, so past this point the provider is one of
    // the two and `compatible` alone tells them apart.
    if (provider != kAnthropic && provider != kCompatible)
        co_return usage(QStringLiteral("--provider expects anthropic or openai-compatible"));
    const bool compatible = provider == kCompatible;
    QString model = compatible ? settings.aiServerModel() : settings.aiModel();
    if (parser.isSet(kModel)) {
        model = value(parser, kModel).trimmed();
        if (model.isEmpty())
            co_return usage(QStringLiteral("--model expects a model id"));
    }
    // Tested after --model has been applied, so the option can make up for a missing setting.
    if (compatible && model.isEmpty())
        co_return usage(QStringLiteral("the compatible server needs --model (or a model chosen "
                                       "in Tarvik's AI settings)"));
    if (parser.isSet(kEndpoint) && !compatible)
        co_return usage(QStringLiteral("--endpoint goes with --provider openai-compatible"));
    // Parsed for either provider but required only for the compatible one, so an unusable saved
    // address does not block an Anthropic run. The check below is what allows *endpoint to be read
    // further down.
    const std::optional<QUrl> endpoint = OpenAiCompatibleService::parseBaseUrl(
        parser.isSet(kEndpoint) ? value(parser, kEndpoint) : settings.aiServerUrl());
    if (compatible && !endpoint)
        co_return usage(QStringLiteral("--endpoint expects an http or https address"));
    std::optional<double> budget;
    if (parser.isSet(kBudget)) {
        budget = dollars(value(parser, kBudget));
        if (!budget)
            co_return usage(QStringLiteral("--budget expects an amount of US dollars"));
    }
    // Stays empty without --context, which keeps "not given" apart from an empty text.
    std::optional<QString> context;
    if (parser.isSet(kContext))
        context = value(parser, kContext);
    // --hyphenated can only switch readable names off; without it the setting decides.
    const bool readableNames = !parser.isSet(kHyphenated) && settings.aiHumanReadableNames();

    QCoro::Task<std::optional<QString>> reading = compatible ? serverKey() : apiKey();
    const std::optional<QString> key = co_await reading;
    // Past this check an Anthropic run is sure to have a key, which the *key below relies on.
    if (!key && !compatible) {
        CliOutput::error(QStringLiteral(
            "suggest: no API key: set ANTHROPIC_API_KEY or save a key in Tarvik's AI settings"));
        co_return usageError;
    }

    int status = succeeded;
    QList<FileItem> images;
    const QList<CliFileItems::Entry> entries = co_await CliFileItems::load(arguments, false);
    // Unusable arguments are reported and fail the run, but the remaining images are still
    // processed.
    for (const CliFileItems::Entry &entry : entries) {
        if (!entry.item) {
            CliOutput::error(entry.error);
            status = someFailed;
        } else if (!entry.item->isImage()) {
            CliOutput::error(entry.argument + QStringLiteral(": not an image"));
            status = someFailed;
        } else {
            images.append(*entry.item);
        }
    }
    // Nothing is left to send; the status already reflects the entries reported above.
    if (images.isEmpty())
        co_return status;

    const bool apply = parser.isSet(kApply);
    std::shared_ptr<AiProvider> api;
    if (compatible)
        api = std::make_shared<OpenAiCompatibleService>(*endpoint, key.value_or(QString()));
    else
        api = std::make_shared<AnthropicService>(*key);
    AiRenameService service(api);
    // Without a cache set, each image is sent, which is how --no-cache works.
    if (!parser.isSet(kNoCache))
        service.setResultCache(std::make_shared<AiResultCache>());
    service.setBudget(budget);
    // `completed` counts images the provider finished with, `suggested` those among them that got
    // a name. Five completed with four names is a success when printing records, but a failure
    // with --apply, where one image keeps its old name.
    int completed = 0;
    int suggested = 0;
    std::optional<QString> stopNotice;
    bool failed = false;
    bool interrupted = false;
    QList<AiRenameSuggestion> suggestions;
    std::optional<QString> narrative;
    QList<PersonProfile> discoveredPeople;
    // Connected before processImages() starts so that no record is missed. The handlers write to
    // execute()'s locals by reference, which stay alive because execute() waits for `finished`.
    QObject::connect(&service, &AiRenameService::progress, &service,
                     [&](const AiRenameProgress &record) {
                         if (record.status == AiRenameStatus::completed)
                             ++completed;
                         if (record.status == AiRenameStatus::completed && record.suggestion)
                             ++suggested;
                         if (record.status == AiRenameStatus::done && record.discoveredPeople)
                             discoveredPeople = *record.discoveredPeople;
                         if (record.status == AiRenameStatus::done)
                             stopNotice = record.stopNotice;
                         // Printing and applying exclude each other: after this return
                         // `suggestions` and `narrative` are filled with --apply alone.
                         if (!apply) {
                             SuggestRecords::print(record);
                             CliOutput::flush(); // a long run shows each record as it comes
                             return;
                         }
                         if (record.status == AiRenameStatus::completed && record.suggestion)
                             suggestions << *record.suggestion;
                         else if (record.status == AiRenameStatus::completed)
                             CliOutput::error(record.fileName
                                              + QStringLiteral(": the AI's answer could not be "
                                                               "read; left as it was"));
                         else if (record.status == AiRenameStatus::error)
                             CliOutput::error(record.fileName + QStringLiteral(": ")
                                              + record.error.value_or(QString()));
                         else if (record.status == AiRenameStatus::done)
                             narrative = record.narrativeSummary;
                     });
    // A failure of the whole run, as opposed to an error record for one image. It is remembered in
    // a flag because the code after `finished` has to tell the two apart.
    QObject::connect(&service, &AiRenameService::failed, &service, [&](const QString &error) {
        CliOutput::error(QStringLiteral("suggest: ") + error);
        failed = true;
    });
    // Ctrl-C ends the run after the request under way, like the window's Cancel.
    const CliInterrupt::Batch batch;
    // CliInterrupt offers a flag to ask for, so a timer looks at it ten times a second while the
    // run is awaited. It stops itself first, so cancel() is called once.
    QTimer interruptWatch;
    QObject::connect(&interruptWatch, &QTimer::timeout, &service, [&] {
        if (CliInterrupt::requested()) {
            interruptWatch.stop();
            interrupted = true;
            service.cancel();
        }
    });
    interruptWatch.start(100);

    // No questions: the window's identification dialog has no place here.
    service.processImages(batchSize, false, images, readableNames,
                          PeopleMemory(preferencesService()).profiles(), quality, model, context);
    co_await qCoro(&service, &AiRenameService::finished);

    // Does not depend on --apply, and comes before the checks that may return, so people from a
    // run that renames nothing are still remembered. The list is filled by the "done" record
    // alone.
    if (parser.isSet(kRememberPeople) && !discoveredPeople.isEmpty()) {
        QCoro::Task<bool> remembering = SuggestApply::rememberPeople(discoveredPeople);
        if (!co_await remembering)
            status = someFailed;
    }

    // Images that ended in an error, or were not reached because of a budget or an interrupt, show
    // up as a shortfall: 7 completed of 10 fails the run.
    if (failed || completed < images.size())
        status = someFailed;
    // Left out after a failure or an interrupt, where the missing names already have another
    // explanation.
    if (!failed && !interrupted && !images.isEmpty() && suggested == 0) {
        // A run that ends without a single name did not do what was asked.
        CliOutput::error(QStringLiteral("suggest: no name was suggested for any file"));
        status = someFailed;
    }
    // Only prints the reason; the exit status was settled by the count of completed images above.
    if (stopNotice)
        CliOutput::error(*stopNotice);
    if (!apply)
        co_return status;
    // Like the window: a run that was stopped or broke off renames nothing.
    if (interrupted || failed) {
        CliOutput::error(QStringLiteral("suggest: nothing was renamed"));
        co_return someFailed;
    }
    QCoro::Task<bool> applying = SuggestApply::applyAll(step(), suggestions, narrative);
    // The apply is awaited first, so it runs in any case. Fewer suggestions than images means some
    // file kept its name, which fails the run even if each rename worked.
    if (!co_await applying || suggestions.size() < images.size())
        status = someFailed;
    co_return status;
}

} // namespace tarvik
