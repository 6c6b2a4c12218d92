#pragma once

#include <QHBoxLayout>
#include <QPushButton>

class QDialog;

namespace tarvik {

// The confirmations' row of actions: "Cancel" rejects, the filled apply button
// accepts. Both end up right-aligned, apply last.
class CancelApplyButtons : public QHBoxLayout
{
    Q_OBJECT
public:
    CancelApplyButtons(QDialog *dialog, const QString &applyText);

    QPushButton *cancel() const { return m_cancel; }
    QPushButton *apply() const { return m_apply; }

private:
    QPushButton *m_cancel;
    QPushButton *m_apply;
};

} // namespace tarvik
