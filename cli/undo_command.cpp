/*
 * Runs undo and redo through one class, with the flag set at construction choosing the direction,
 * the runner call and the wording. Execution checks the count, gets the shared journal, then takes
 * one step per round and reports it before going on. The rounds end when the count is reached, the
 * history has no further step, or a step could not be completed.
 */
#include "cli/undo_command.h"

#include "cli/cli_output.h"
#include "services/writes/journal_step_recorder.h"
#include "services/writes/undo_runner.h"

namespace tarvik {

QString UndoCommand::summary() const
{
    if (m_redo)
        return QStringLiteral(
            "Does again the step undone last (or the N undone last).\n"
            "A file changed since the undo is left alone and named, with the reason.");
    return QStringLiteral(
        "Takes back the last step Tarvik made (or the N last), in the window or here.\n"
        "Files are put back byte for byte with their dates. A file changed, moved or\n"
        "replaced since the step is left alone and named, with the reason; the step's\n"
        "other files are still put back, and the step stays to be tried again.\n"
        "'tarvik-cli history' lists the steps.");
}

void UndoCommand::configure(QCommandLineParser &parser)
{
    parser.addPositionalArgument(QStringLiteral("N"),
                                 QStringLiteral("How many steps (1 unless given)."),
                                 QStringLiteral("[N]"));
}

QCoro::Task<int> UndoCommand::execute(const QCommandLineParser &parser)
{
    const QStringList arguments = positional(parser);
    if (arguments.size() > 1)
        co_return usage(QStringLiteral("takes at most one number"));
    int count = 1;
    if (!arguments.isEmpty()) {
        // Text that isn't a number, or is too large for an int, clears ok; 0 and -2 convert well
        // and are caught by the range test instead.
        bool ok = false;
        count = arguments.first().toInt(&ok);
        if (!ok || count < 1)
            co_return usage(QStringLiteral("N must be a whole number of at least 1"));
    }
    // The journal can be null, so it must be tested before a runner is built on it.
    const std::shared_ptr<UndoJournal> journal = JournalStepRecorder::instance().journal();
    if (!journal) {
        CliOutput::error(QStringLiteral("there is no data folder for the undo history"));
        co_return someFailed;
    }

    UndoRunner runner(journal);
    // Set to failure by any problem and not reset by later rounds, so one bad step decides the
    // exit code of the whole run.
    int status = succeeded;
    for (int i = 0; i < count; ++i) {
        // The runner picks the step itself; i only counts rounds.
        const JournalOutcome outcome = m_redo ? runner.redoNext() : runner.undoLast();
        // Asking for more steps than exist counts as a failure, though the earlier ones stay done:
        // `undo 5` with three steps undoes three, then reports this in the fourth round.
        if (!outcome.found) {
            CliOutput::error(m_redo ? QStringLiteral("nothing to redo")
                                    : QStringLiteral("nothing to undo"));
            status = someFailed;
            break;
        }
        // An error alone doesn't end the loop; the summary line is still printed, and completeness
        // decides whether another round follows.
        if (!outcome.error.isEmpty()) {
            CliOutput::error(outcome.stepName + QStringLiteral(": ") + outcome.error);
            status = someFailed;
        }
        const QString done = m_redo ? QStringLiteral("redone") : QStringLiteral("undone");
        // A complete step over three files ends in "(3 files)" after its name; an incomplete one
        // starts with "not all undone" or "not all redone".
        CliOutput::line(QStringLiteral("%1: %2 (%3 %4)")
                            .arg(outcome.complete ? done : QStringLiteral("not all ") + done,
                                 outcome.stepName)
                            .arg(outcome.files)
                            .arg(outcome.files == 1 ? QStringLiteral("file")
                                                    : QStringLiteral("files")));
        for (const JournalFileProblem &problem : outcome.leftAlone) {
            // An empty restored list means nothing of the file was put back; otherwise the message
            // names both the parts that were and those that were not.
            if (problem.restored.isEmpty())
                CliOutput::error(problem.path + QStringLiteral(": left alone, ") + problem.reason);
            else
                CliOutput::error(QStringLiteral("%1: partly %2: its %3 put back, not its %4: %5")
                                     .arg(problem.path, done,
                                          problem.restored.join(QStringLiteral(" and ")),
                                          problem.notRestored, problem.reason));
            status = someFailed;
        }
        // The step stays where it was: the next round would take it again.
        if (!outcome.complete)
            break;
    }
    co_return status;
}

} // namespace tarvik
