#include "services/writes/journal_step_recorder.h"

namespace tarvik {

// The scope is the recorder's state for the step being recorded; it holds no
// state of its own, so scopes opened inside one simply deepen it.

JournalStepScope::JournalStepScope(const QString &name)
{
    JournalStepRecorder &recorder = JournalStepRecorder::instance();
    const std::lock_guard guard(recorder.m_mutex);
    if (recorder.m_scope.depth++ == 0) {
        recorder.m_scope.name = name;
        recorder.m_scope.step = 0;
        recorder.m_scope.nextChange = 0;
        recorder.m_scope.broken = false;
        recorder.m_scope.warning.clear();
        recorder.m_scope.notices.clear();
    }
}

JournalStepScope::~JournalStepScope()
{
    JournalStepRecorder &recorder = JournalStepRecorder::instance();
    const std::lock_guard guard(recorder.m_mutex);
    if (--recorder.m_scope.depth == 0)
        recorder.m_scope.step = 0;
}

QString JournalStepScope::warning() const
{
    JournalStepRecorder &recorder = JournalStepRecorder::instance();
    const std::lock_guard guard(recorder.m_mutex);
    return recorder.m_scope.warning;
}

QStringList JournalStepScope::notices() const
{
    JournalStepRecorder &recorder = JournalStepRecorder::instance();
    const std::lock_guard guard(recorder.m_mutex);
    return recorder.m_scope.notices;
}

QString JournalStepScope::filesName(const QString &action, int files)
{
    return files == 1 ? action + QStringLiteral(" 1 file")
                      : action + QStringLiteral(" %1 files").arg(files);
}

} // namespace tarvik
