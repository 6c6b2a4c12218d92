#pragma once

#include <QTimer>

#include <coroutine>
#include <utility>

// A completion that one coroutine awaits and another party completes once.
// The waiting coroutine resumes from the event loop, never inside complete(),
// so whoever completes it (a button handler) returns before the run goes on.
class OneShotCompletion
{
public:
    bool isCompleted() const { return m_completed; }

    void complete()
    {
        if (m_completed)
            return;
        m_completed = true;
        if (std::coroutine_handle<> waiting = std::exchange(m_waiting, {}))
            QTimer::singleShot(0, [waiting] { waiting.resume(); });
    }

    bool await_ready() const noexcept { return m_completed; }
    void await_suspend(std::coroutine_handle<> waiting) noexcept { m_waiting = waiting; }
    void await_resume() const noexcept {}

private:
    bool m_completed = false;
    std::coroutine_handle<> m_waiting;
};
