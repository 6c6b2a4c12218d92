#pragma once

#include <QCoroTask>
#include <QObject>

class QDialog;

namespace tarvik {

// Opens a modal dialog without a nested event loop and resumes the caller when it
// closes: true when it was accepted. A dialog destroyed while open (its window
// went away) counts as cancelled, and the caller then resumes from the event loop,
// never from inside the destruction.
class DialogAnswer : public QObject
{
    Q_OBJECT
public:
    static QCoro::Task<bool> ask(QDialog *dialog);

Q_SIGNALS:
    void answered(bool accepted);

private:
    DialogAnswer() = default;
    void answerLater(bool accepted);

    bool m_answered = false;
};

} // namespace tarvik
