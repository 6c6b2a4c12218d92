#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <utility>
#include <vector>

namespace tarvik {

// One value and the listeners that want to hear when it changes. Assigning a value
// equal to the held one does nothing; a different one is stored and every
// listener is called once, in the order they were added, on the assigning thread
// (always the UI thread here).
template<typename T>
class ObservableValue
{
public:
    using Listener = std::function<void(const T &)>;

    explicit ObservableValue(T initial = T()) : m_value(std::move(initial)) {}
    ObservableValue(const ObservableValue &) = delete;
    ObservableValue &operator=(const ObservableValue &) = delete;

    const T &value() const { return m_value; }

    void setValue(const T &value)
    {
        if (value == m_value)
            return;
        m_value = value;
        // A listener may add or remove listeners; those changes count from the
        // next assignment on.
        const std::vector<Entry> listeners = m_listeners;
        for (const Entry &entry : listeners) {
            if (entry.hasContext && !entry.context)
                continue; // its owner is gone
            entry.listener(m_value);
        }
    }

    // Returns an id for removeListener().
    int addListener(Listener listener) { return add(std::move(listener), nullptr); }

    // The listener stops being called once `context` is destroyed, so a widget can
    // listen without removing itself.
    int addListener(QObject *context, Listener listener) { return add(std::move(listener), context); }

    void removeListener(int id)
    {
        std::erase_if(m_listeners, [id](const Entry &entry) { return entry.id == id; });
    }

private:
    struct Entry
    {
        int id;
        Listener listener;
        bool hasContext;
        QPointer<QObject> context;
    };

    int add(Listener listener, QObject *context)
    {
        std::erase_if(m_listeners, [](const Entry &e) { return e.hasContext && !e.context; });
        const int id = ++m_lastId;
        m_listeners.push_back(Entry{id, std::move(listener), context != nullptr, context});
        return id;
    }

    T m_value;
    std::vector<Entry> m_listeners;
    int m_lastId = 0;
};

} // namespace tarvik
