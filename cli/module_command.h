#pragma once

#include "cli/cli_command.h"

namespace tarvik {

// A command whose work lives in a library of its own, loaded only when the
// command runs. The AI command needs the network, the key store and the picture
// libraries; linked into the program, they would be loaded at every start of
// every command.
class ModuleCommand : public CliCommand
{
public:
    // `module` is the library's file name; `entry` the C function in it that makes
    // the command. `headline` is the command's first help line, for the list of
    // commands, which must not load the library.
    ModuleCommand(QString name, QString headline, QString module, const char *entry);

    QString name() const override { return m_name; }
    QString summary() const override { return m_headline; }
    int run(const QStringList &arguments) override;

protected:
    // The library's command parses and runs; these are never reached.
    void configure(QCommandLineParser &) override {}
    QCoro::Task<int> execute(const QCommandLineParser &) override;

private:
    QString m_name;
    QString m_headline;
    QString m_module;
    const char *m_entry;
};

} // namespace tarvik
