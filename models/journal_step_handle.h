#pragma once

#include <QVariant>
#include <QtGlobal>

namespace tarvik {

// Names the undo step a change is recorded in. A flow opens its step
// (`JournalStepScope`) and hands the handle down with every change it makes, across
// worker threads and the host's channel, so that only its own changes join it and
// several steps can be open at once. There is deliberately no default: a write path
// says which step it records into, or says that it is a step of its own.
class JournalStepHandle
{
public:
    // The handle of an open step (ids are given out by the recorder).
    explicit constexpr JournalStepHandle(qint64 id) : m_id(id) {}

    // A change that is a step of its own.
    static constexpr JournalStepHandle ownStep() { return JournalStepHandle(0); }
    // A change the undo history does not record: undo and redo themselves, and
    // files that are Tarvik's own (the Trash's index).
    static constexpr JournalStepHandle unrecorded() { return JournalStepHandle(-1); }

    constexpr qint64 id() const { return m_id; }
    constexpr bool isOwnStep() const { return m_id == 0; }
    constexpr bool isUnrecorded() const { return m_id < 0; }
    constexpr bool namesStep() const { return m_id > 0; }

    // How the handle travels in a channel argument. Only a step's id goes across:
    // anything else read back is a step of its own, so a call cannot ask the host
    // to leave its change unrecorded.
    QVariant toVariant() const { return namesStep() ? QVariant(qlonglong(m_id)) : QVariant(); }
    static JournalStepHandle fromVariant(const QVariant &value)
    {
        const int type = value.typeId();
        if (type != QMetaType::LongLong && type != QMetaType::Int)
            return ownStep();
        const qint64 id = value.toLongLong();
        return id > 0 ? JournalStepHandle(id) : ownStep();
    }

    friend constexpr bool operator==(JournalStepHandle a, JournalStepHandle b)
    {
        return a.m_id == b.m_id;
    }

private:
    qint64 m_id;
};

} // namespace tarvik
