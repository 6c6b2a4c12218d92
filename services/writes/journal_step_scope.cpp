/*
 * Ties an entry in the recorder's scope table to the lifetime of scope objects. Construction
 * raises the depth of the entry its handle names or adds a new one, destruction lowers it, and the
 * getters look the entry up again by handle. All of this happens under the recorder's mutex.
 */
#include "services/writes/journal_step_scope.h"

#include "services/writes/journal_step_recorder.h"

namespace tarvik {

// The scope's state is the recorder's, kept under the scope's handle; scopes that
// join a step share it and the last one to go closes the step.

JournalStepScope::JournalStepScope(const QString &name)
    : JournalStepScope(JournalStepHandle::ownStep(), name)
{
}

JournalStepScope::JournalStepScope(const JournalStepHandle &step, const QString &name)
    : m_handle(step)
{
    if (step.isUnrecorded())
        return;
    JournalStepRecorder &recorder = JournalStepRecorder::instance();
    const std::lock_guard guard(recorder.m_mutex);
    if (JournalStepRecorder::Scope *open = recorder.scopeOf(step)) {
        ++open->depth;
        return;
    }
    // A handle that names no open step is replaced here, so callers must pass on handle() rather
    // than the handle they gave. Ids count up from 1.
    m_handle = JournalStepHandle(++recorder.m_lastHandle);
    JournalStepRecorder::Scope &opened = recorder.m_scopes[m_handle.id()];
    opened.depth = 1;
    opened.name = name;
}

JournalStepScope::~JournalStepScope()
{
    JournalStepRecorder &recorder = JournalStepRecorder::instance();
    const std::lock_guard guard(recorder.m_mutex);
    const auto found = recorder.m_scopes.find(m_handle.id());
    // The decrement stands last so that it touches only an entry that was found: with two scopes
    // on one handle, depth goes from 2 to 1, then to 0, and only then is the entry erased.
    if (m_handle.namesStep() && found != recorder.m_scopes.end() && --found->second.depth == 0)
        recorder.m_scopes.erase(found);
}

QString JournalStepScope::warning() const
{
    JournalStepRecorder &recorder = JournalStepRecorder::instance();
    const std::lock_guard guard(recorder.m_mutex);
    const JournalStepRecorder::Scope *scope = recorder.scopeOf(m_handle);
    return scope ? scope->warning : QString();
}

QStringList JournalStepScope::notices() const
{
    JournalStepRecorder &recorder = JournalStepRecorder::instance();
    const std::lock_guard guard(recorder.m_mutex);
    const JournalStepRecorder::Scope *scope = recorder.scopeOf(m_handle);
    return scope ? scope->notices : QStringList();
}

QString JournalStepScope::filesName(const QString &action, int files)
{
    return files == 1 ? action + QStringLiteral(" 1 file")
                      : action + QStringLiteral(" %1 files").arg(files);
}

} // namespace tarvik
