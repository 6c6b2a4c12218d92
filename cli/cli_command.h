#pragma once

#include "models/journal_step_handle.h"
#include "models/zone_choice.h"

#include <QCommandLineParser>
#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace tarvik {

// Options that several commands take, spelt once.
inline const QString kJson = QStringLiteral("json");
inline const QString kDryRun = QStringLiteral("dry-run");
inline const QString kOffset = QStringLiteral("offset");

// One command of tarvik-cli: its options, its help and its run. The base class
// parses the arguments, answers --help, loads the user's preferences with this
// run's overrides and waits for the command's asynchronous work.
class CliCommand
{
public:
    // What the process exits with.
    enum Status { succeeded = 0, someFailed = 1, usageError = 2 };

    virtual ~CliCommand() = default;

    virtual QString name() const = 0;
    virtual QString summary() const = 0;

    // `arguments` are those after the command's name.
    virtual int run(const QStringList &arguments);

protected:
    virtual void configure(QCommandLineParser &parser) = 0;
    virtual QCoro::Task<int> execute(const QCommandLineParser &parser) = 0;

    // Options that override one preference for this run only.
    void addPrefixOption(QCommandLineParser &parser);
    void addModifiedOptions(QCommandLineParser &parser);
    // --zone: the zone the dates are written in.
    void addZoneOption(QCommandLineParser &parser);
    // The system zone without --zone; nothing for a zone that is not known.
    std::optional<ZoneChoice> zoneOption(const QCommandLineParser &parser) const;
    // The usage error for an unknown --zone.
    int zoneUsage(const QCommandLineParser &parser) const;

    // Arguments as typed. The parser would read "-33.8, 151.2" or "-3600" as
    // options, so such values are hidden from it and given back here.
    QStringList positional(const QCommandLineParser &parser) const;
    QString value(const QCommandLineParser &parser, const QString &option) const;

    // Prints the message and a pointer to --help; gives usageError.
    int usage(const QString &message) const;

    // The undo step of this run: whatever the command changes is recorded in it.
    JournalStepHandle step() const { return m_step; }

private:
    QString restore(const QString &text) const;
    QString helpText(const QCommandLineParser &parser) const;
    bool loadPreferences(const QCommandLineParser &parser);

    QHash<QString, QString> m_hidden;
    JournalStepHandle m_step = JournalStepHandle::ownStep();
    bool m_prefixOption = false;
    bool m_modifiedOptions = false;
};

} // namespace tarvik
