#pragma once

#include <QTimer>

#include <coroutine>
#include <utility>

namespace tarvik {

// A completion that one coroutine awaits and another party completes once.
// The waiting coroutine resumes from the event loop, never inside complete(),
// so whoever completes it (a button handler) returns before the run goes on.
class OneShotCompletion
{
public:
    // Awaiting goes through this small handle, so a compiler that copies the
    // awaiter still parks the coroutine in the completion itself.
    class Awaiter
    {
    public:
        explicit Awaiter(OneShotCompletion *completion) : m_completion(completion) {}
        bool await_ready() const noexcept { return m_completion->m_completed; }
        void await_suspend(std::coroutine_handle<> waiting) noexcept { m_completion->m_waiting = waiting; }
        void await_resume() const noexcept {}

    private:
        OneShotCompletion *m_completion;
    };

    OneShotCompletion() = default;
    OneShotCompletion(const OneShotCompletion &) = delete;
    OneShotCompletion &operator=(const OneShotCompletion &) = delete;

    bool isCompleted() const { return m_completed; }
    Awaiter wait() { return Awaiter(this); }

    void complete()
    {
        if (m_completed)
            return;
        m_completed = true;
        if (std::coroutine_handle<> waiting = std::exchange(m_waiting, {}))
            QTimer::singleShot(0, [waiting] { waiting.resume(); });
    }

private:
    bool m_completed = false;
    std::coroutine_handle<> m_waiting;
};

} // namespace tarvik
