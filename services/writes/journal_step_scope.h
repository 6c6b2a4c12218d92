#pragma once

#include "models/journal_step_handle.h"

#include <QString>
#include <QStringList>

namespace tarvik {

// One step of the undo history, open while it lives: the changes made with its
// `handle()` become that step, called `name` ("Apply Date to 12 files"), and no
// others. A scope opened with the handle of an open step joins that step instead.
class JournalStepScope
{
public:
    explicit JournalStepScope(const QString &name);
    // Joins `step` when it names an open step; opens one called `name` when it is a
    // step of its own; records nothing when it is unrecorded.
    JournalStepScope(const JournalStepHandle &step, const QString &name);
    ~JournalStepScope();
    JournalStepScope(const JournalStepScope &) = delete;
    JournalStepScope &operator=(const JournalStepScope &) = delete;

    // What the changes of this step are made with.
    JournalStepHandle handle() const { return m_handle; }

    // The warning given when the step could not be recorded, if any.
    QString warning() const;
    // What the step's changes did beside what was asked, one line each.
    QStringList notices() const;

    // "<action> 12 files", "<action> 1 file".
    static QString filesName(const QString &action, int files);

private:
    JournalStepHandle m_handle;
};

} // namespace tarvik
