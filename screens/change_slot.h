#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

namespace tarvik {

// The window changes files one flow at a time: a date batch, a copy, a rename, an
// undo. A flow claims the slot before it changes anything and holds the claim
// until it is done; while it does, every other flow that would change files is
// refused with `busyText()`, so no change of another can slip into its undo step
// or race it over the same files. Navigation and viewing need no claim.
class ChangeSlot : public QObject
{
    Q_OBJECT
public:
    // Held by the running flow; the slot is free again once the last copy is gone.
    class Claim
    {
    public:
        explicit Claim(ChangeSlot *slot) : m_slot(slot) {}
        ~Claim();
        Claim(const Claim &) = delete;
        Claim &operator=(const Claim &) = delete;

    private:
        QPointer<ChangeSlot> m_slot;
    };

    using ClaimHandle = std::shared_ptr<Claim>;

    explicit ChangeSlot(QObject *parent = nullptr) : QObject(parent) {}

    // The slot for the flow called `name` ("Apply Date"), or nothing while another
    // holds it, or while the open folder takes no changes (see setRefusal()) unless
    // the flow changes files anywhere (`anyFolder`: an undo).
    ClaimHandle claim(const QString &name, bool anyFolder = false);
    // The slot once it is free: for work that must not be lost to a refusal (an
    // AI run's accepted names). Nothing if the slot goes away meanwhile.
    QCoro::Task<ClaimHandle> claimInTurn(QString name);
    bool isTaken() const { return !m_running.isEmpty(); }
    // What holds it now; empty when free.
    const QString &running() const { return m_running; }
    // Why another change cannot start now.
    QString busyText() const;
    // The open folder takes no changes at all (it is on a read-only disk): every
    // claim for it is refused, and busyText() says why. Empty to allow them again.
    void setRefusal(const QString &text) { m_refusal = text; }
    // Why the open folder takes no changes; empty when it does.
    const QString &refusal() const { return m_refusal; }

Q_SIGNALS:
    void changed();

private:
    void release();

    QString m_running;
    QString m_refusal;
};

} // namespace tarvik
