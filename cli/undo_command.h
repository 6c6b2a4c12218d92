#pragma once

#include "cli/cli_command.h"

namespace tarvik {

// `undo [N]` takes back the last step (or the N last), `redo [N]` does again what
// was undone last. The window and the command line share the history.
class UndoCommand : public CliCommand
{
public:
    explicit UndoCommand(bool redo) : m_redo(redo) {}

    QString name() const override
    {
        return m_redo ? QStringLiteral("redo") : QStringLiteral("undo");
    }
    QString summary() const override;

protected:
    void configure(QCommandLineParser &parser) override;
    QCoro::Task<int> execute(const QCommandLineParser &parser) override;

private:
    bool m_redo = false;
};

} // namespace tarvik
