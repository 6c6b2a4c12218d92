/*
 * Prints the undo journal as one text line or one JSON object per step, or empties it. The journal
 * comes from the shared JournalStepRecorder, and a run that gets none fails before --clear or
 * --json is looked at. Clearing is tested first and ends the run, so --clear together with --json
 * empties the journal and prints the plain confirmation.
 */
#include "cli/history_command.h"

#include "cli/cli_output.h"
#include "services/writes/journal_step_recorder.h"

namespace tarvik {

namespace {

const QString kClear = QStringLiteral("clear");

// Only 1 takes the singular, so a step without files reads "0 files".
QString filesText(int files)
{
    return files == 1 ? QStringLiteral("1 file") : QStringLiteral("%1 files").arg(files);
}

} // namespace

QString HistoryCommand::summary() const
{
    return QStringLiteral(
        "Lists the steps that undo and redo can take back, oldest first.\n"
        "Each line: when, how many files and what. Every change Tarvik makes to a file,\n"
        "in the window or here, is recorded; the last 200 steps are kept.");
}

void HistoryCommand::configure(QCommandLineParser &parser)
{
    parser.addOption(QCommandLineOption(kJson, QStringLiteral("One JSON object per step.")));
    parser.addOption(QCommandLineOption(kClear, QStringLiteral("Forget every step.")));
}

QCoro::Task<int> HistoryCommand::execute(const QCommandLineParser &parser)
{
    if (!positional(parser).isEmpty())
        co_return usage(QStringLiteral("takes no arguments"));
    // The shared pointer held here keeps the journal alive while its steps are walked below.
    const std::shared_ptr<UndoJournal> journal = JournalStepRecorder::instance().journal();
    if (!journal) {
        CliOutput::error(QStringLiteral("there is no data folder for the undo history"));
        co_return someFailed;
    }
    if (parser.isSet(kClear)) {
        const UndoJournal::Status cleared = journal->clear();
        if (!cleared.ok()) {
            CliOutput::error(QStringLiteral("the undo history could not be cleared: ")
                             + cleared.text);
            co_return someFailed;
        }
        CliOutput::line(QStringLiteral("undo history cleared"));
        co_return succeeded;
    }
    for (const JournalStep &step : journal->steps()) {
        const QDateTime local = step.time.toLocalTime();
        if (parser.isSet(kJson)) {
            nlohmann::ordered_json object;
            object["id"] = step.id;
            object["time"] = CliOutput::isoLocal(local, true).toStdString();
            object["name"] = step.name.toStdString();
            object["files"] = step.fileCount();
            object["undone"] = step.undone;
            // An empty problem is passed on as an absent value, not as an empty text.
            object["problem"] = CliOutput::text(
                step.problem.isEmpty() ? std::nullopt : std::optional<QString>(step.problem));
            CliOutput::json(object);
            continue;
        }
        // Padding keeps the columns aligned: "(unknown time)" has 14 characters and gets 5 spaces
        // to reach 19, and "200 files" fills the 9 of the count exactly. A longer count is not cut
        // but pushes the name to the right.
        QString line = (local.isValid() ? CliOutput::localText(local)
                                        : QStringLiteral("(unknown time)").leftJustified(19))
                       + QStringLiteral("  ") + filesText(step.fileCount()).leftJustified(9)
                       + QStringLiteral("  ") + step.name;
        // A problem wins over the undone mark, so a step with both shows only the problem here,
        // while the JSON object carries both.
        if (!step.problem.isEmpty())
            line += QStringLiteral("  (cannot be undone: ") + step.problem + QLatin1Char(')');
        else if (step.undone)
            line += QStringLiteral("  (undone)");
        CliOutput::line(line);
    }
    co_return succeeded;
}

} // namespace tarvik
