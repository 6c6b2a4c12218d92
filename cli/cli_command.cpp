/*
 * Takes one command from raw arguments to exit status. The subclass declares its options, negative
 * values are swapped for tokens the parser will not mistake for options, and the parsed result is
 * checked for help and preference overrides. Only then does the subclass's coroutine run, inside
 * one journal step. The option helpers set flags that decide later whether preferences are loaded,
 * so they have to be called from configure().
 */
#include "cli/cli_command.h"

#include "cli/cli_output.h"
#include "cli/one_run_preference_store.h"
#include "services/writes/journal_step_scope.h"
#include "services/platform/preferences_service.h"

#include <QRegularExpression>

#include <exception>

namespace tarvik {

namespace {

const QString kHelp = QStringLiteral("help");
const QString kNoPrefix = QStringLiteral("no-prefix");
const QString kKeepModified = QStringLiteral("keep-modified");
const QString kTouchModified = QStringLiteral("touch-modified");
const QString kZone = QStringLiteral("zone");

// Characters of a command line kept as the name of its undo step.
constexpr qsizetype maxStepName = 100;

// Negative numbers and coordinates: no option of ours starts with a digit or a dot.
bool looksNegative(const QString &argument)
{
    // "-3600" and "-.5" match; "-h", "--zone" and a lone "-" do not.
    static const QRegularExpression pattern(QStringLiteral("^-[0-9.]"));
    return pattern.match(argument).hasMatch();
}

} // namespace

int CliCommand::run(const QStringList &arguments)
{
    QCommandLineParser parser;
    // A single dash introduces a whole name, so "-json" means "--json" and not four bundled
    // letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(summary());
    parser.addOption(QCommandLineOption({QStringLiteral("h"), kHelp},
                                        QStringLiteral("Shows this help.")));
    configure(parser);

    // parse() takes the first element for the program name and skips it.
    QStringList visible{QStringLiteral("tarvik-cli")};
    bool optionsEnded = false;
    for (const QString &argument : arguments) {
        if (!optionsEnded && looksNegative(argument)) {
            // The token starts with a control character, not a dash, so the parser accepts it as
            // an option's value or as a positional argument. The number is the table's size before
            // the insert, which keeps tokens distinct. For "--offset -3600" the parser sees
            // "--offset" and token 0, and value() turns that back into "-3600".
            const QString token = QStringLiteral("\x01%1").arg(m_hidden.size());
            m_hidden.insert(token, argument);
            visible.append(token);
            continue;
        }
        // From here on the parser itself reads everything as positional, so nothing more needs
        // hiding.
        if (argument == QLatin1String("--"))
            optionsEnded = true;
        visible.append(argument);
    }

    // parse() reports errors back, whereas process() would print them and end the program itself.
    if (!parser.parse(visible))
        return usage(parser.errorText());
    if (parser.isSet(kHelp)) {
        CliOutput::line(helpText(parser));
        return succeeded;
    }
    if (!loadPreferences(parser))
        return usageError;

    try {
        // Whatever the command changes is one step for `tarvik-cli undo`.
        QString stepName = QStringLiteral("tarvik-cli ") + name();
        for (const QString &argument : arguments)
            stepName += QLatin1Char(' ') + argument;
        // Cuts to 99 characters plus the ellipsis, so the name is exactly 100 long. A name of 100
        // or fewer stays whole.
        if (stepName.size() > maxStepName)
            stepName = stepName.left(maxStepName - 1) + QStringLiteral("…");
        // The scope has to outlive execute(), which reaches its handle through step().
        const JournalStepScope step(stepName);
        m_step = step.handle();
        // The coroutine is waited for here, so the warning and notices below are read after its
        // work has ended.
        const int status = QCoro::waitFor(execute(parser));
        m_step = JournalStepHandle::ownStep();
        if (const QString warning = step.warning(); !warning.isEmpty())
            CliOutput::error(warning);
        for (const QString &notice : step.notices())
            CliOutput::error(notice);
        CliOutput::flush();
        return status;
    } catch (const std::exception &e) {
        // The services return their failures; anything thrown is a fault of ours,
        // reported in one line rather than as an abort.
        CliOutput::error(QString::fromLocal8Bit(e.what()));
        return someFailed;
    }
}

void CliCommand::addPrefixOption(QCommandLineParser &parser)
{
    parser.addOption(QCommandLineOption(
        kNoPrefix, QStringLiteral("No date prefix in file names for this run (the \"prepend "
                                  "date\" setting stays as it is).")));
    // loadPreferences() asks about --no-prefix only when this is set, because Qt prints a warning
    // when asked about an option the parser does not know.
    m_prefixOption = true;
}

void CliCommand::addModifiedOptions(QCommandLineParser &parser)
{
    parser.addOption(QCommandLineOption(
        kKeepModified, QStringLiteral("Put each file's modified time back after writing.")));
    parser.addOption(QCommandLineOption(
        kTouchModified, QStringLiteral("Leave the modified time of the write.")));
    m_modifiedOptions = true;
}

void CliCommand::addZoneOption(QCommandLineParser &parser)
{
    parser.addOption(QCommandLineOption(
        kZone, QStringLiteral("The zone the dates are in and are written with: an IANA name "
                              "such as Asia/Tokyo, an offset such as +09:00, or \"system\" "
                              "(default: each photo's own offset, else the system zone's "
                              "on that date)."),
        QStringLiteral("zone")));
}

// Goes through value(), since "--zone -03:00" reaches the parser as a token. An empty result is
// the caller's cue to return zoneUsage().
std::optional<ZoneChoice> CliCommand::zoneOption(const QCommandLineParser &parser) const
{
    if (!parser.isSet(kZone))
        return ZoneChoice();
    return ZoneChoice::parse(value(parser, kZone));
}

int CliCommand::zoneUsage(const QCommandLineParser &parser) const
{
    return usage(QStringLiteral("\"%1\" is not a time zone (use an IANA name such as "
                                "Asia/Tokyo or an offset such as +09:00)")
                     .arg(value(parser, kZone)));
}

// Gives false only after usage() has printed the reason, so run() can return the usage error
// without another message.
bool CliCommand::loadPreferences(const QCommandLineParser &parser)
{
    if (!m_prefixOption && !m_modifiedOptions)
        return true; // nothing this command does reads a setting
    // Only options typed in this run add a key: --no-prefix alone leaves one entry, prepend_date =
    // false. With neither modified option given, that preference is not overridden.
    QVariantMap overrides;
    if (m_prefixOption && parser.isSet(kNoPrefix))
        overrides.insert(QStringLiteral("prepend_date"), false);
    if (m_modifiedOptions) {
        if (parser.isSet(kKeepModified) && parser.isSet(kTouchModified)) {
            usage(QStringLiteral("--keep-modified and --touch-modified exclude each other"));
            return false;
        }
        if (parser.isSet(kKeepModified))
            overrides.insert(QStringLiteral("location_preserve_modified"), true);
        if (parser.isSet(kTouchModified))
            overrides.insert(QStringLiteral("location_preserve_modified"), false);
    }
    auto store = std::make_shared<OneRunPreferenceStore>(OneRunPreferenceStore::userStore(),
                                                         overrides);
    // Waits for the preferences so that they are in place before execute() starts.
    QCoro::waitFor(preferencesService().init(store));
    return true;
}

QStringList CliCommand::positional(const QCommandLineParser &parser) const
{
    QStringList arguments = parser.positionalArguments();
    for (QString &argument : arguments)
        argument = restore(argument);
    return arguments;
}

QString CliCommand::value(const QCommandLineParser &parser, const QString &option) const
{
    return restore(parser.value(option));
}

QString CliCommand::restore(const QString &text) const
{
    // Looks up the whole text and falls back to the text itself, so ordinary arguments pass
    // through unchanged. "--offset=-3600" needs no token, as the parser splits it at the equals
    // sign.
    return m_hidden.value(text, text);
}

int CliCommand::usage(const QString &message) const
{
    CliOutput::error(QStringLiteral("%1: %2\nTry 'tarvik-cli %1 --help'.").arg(name(), message));
    return usageError;
}

QString CliCommand::helpText(const QCommandLineParser &parser) const
{
    // The parser names the program by its path; the usage line names the command.
    QString text = parser.helpText();
    // Only the first line is rewritten. What follows from " [options]" is kept, as it carries the
    // positional syntax: "Usage: /usr/bin/tarvik-cli [options] files" becomes "Usage: tarvik-cli
    // list [options] files" for a command named list. Without that marker the line ends after the
    // name.
    const qsizetype end = text.indexOf(QLatin1Char('\n'));
    const QString first = text.left(end);
    const qsizetype options = first.indexOf(QLatin1String(" [options]"));
    const QString tail = options >= 0 ? first.mid(options) : QString();
    text.replace(0, end, QStringLiteral("Usage: tarvik-cli ") + name() + tail);
    return text.trimmed();
}

} // namespace tarvik
