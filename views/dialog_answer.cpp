/*
 * Turns a dialog's closing or destruction into one queued signal that a coroutine waits for.
 */
#include "views/dialog_answer.h"

#include <QCoroSignal>
#include <QDialog>

namespace tarvik {

void DialogAnswer::answerLater(bool accepted)
{
    // The first answer wins: a destruction that follows finished is ignored.
    if (m_answered)
        return;
    m_answered = true;
    // Queued, so the signal cannot fire before ask has reached its co_await.
    QMetaObject::invokeMethod(
        this, [this, accepted] { Q_EMIT answered(accepted); }, Qt::QueuedConnection);
}

QCoro::Task<bool> DialogAnswer::ask(QDialog *dialog)
{
    // Outlives the dialog, so the caller always hears exactly one answer.
    auto *relay = new DialogAnswer;
    connect(dialog, &QDialog::finished, relay,
            [relay](int result) { relay->answerLater(result == QDialog::Accepted); });
    connect(dialog, &QObject::destroyed, relay, [relay] { relay->answerLater(false); });
    dialog->open();
    const bool accepted = co_await qCoro(relay, &DialogAnswer::answered);
    // The relay has no parent and must be disposed of here; deleteLater lets a running emission
    // finish first.
    relay->deleteLater();
    co_return accepted;
}

} // namespace tarvik
