/*
 * Hands out one claim at a time; the last handle's destruction frees the slot and emits `changed`,
 * which wakes waiting flows.
 */
#include "screens/change_slot.h"

#include <QCoroSignal>

namespace tarvik {

ChangeSlot::Claim::~Claim()
{
    if (m_slot)
        m_slot->release();
}

ChangeSlot::ClaimHandle ChangeSlot::claim(const QString &name, bool anyFolder)
{
    if (isTaken() || (!anyFolder && !m_refusal.isEmpty()))
        return nullptr;
    m_running = name.isEmpty() ? tr("a change") : name;
    Q_EMIT changed();
    return std::make_shared<Claim>(this);
}

QCoro::Task<ChangeSlot::ClaimHandle> ChangeSlot::claimInTurn(QString name)
{
    QPointer<ChangeSlot> self(this);
    if (!m_refusal.isEmpty())
        co_return ClaimHandle();
    // `changed` also fires when a claim is taken, and another waiter may wake first, so the slot
    // is checked again after each signal.
    while (self && self->isTaken())
        co_await qCoro(self.data(), &ChangeSlot::changed);
    if (!self)
        co_return ClaimHandle();
    co_return claim(name);
}

QString ChangeSlot::busyText() const
{
    if (!isTaken() && !m_refusal.isEmpty())
        return m_refusal;
    return tr("Wait until \u201C%1\u201D has finished").arg(m_running);
}

void ChangeSlot::release()
{
    m_running.clear();
    Q_EMIT changed();
}

} // namespace tarvik
