#include "views/cancel_apply_buttons.h"

#include <QDialog>

namespace tarvik {

CancelApplyButtons::CancelApplyButtons(QDialog *dialog, const QString &applyText)
    : m_cancel(new QPushButton(CancelApplyButtons::tr("Cancel"), dialog)),
      m_apply(new QPushButton(applyText, dialog))
{
    m_apply->setProperty("filled", true);
    m_apply->setDefault(true);
    connect(m_cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(m_apply, &QPushButton::clicked, dialog, &QDialog::accept);
    addStretch(1);
    addWidget(m_cancel);
    addWidget(m_apply);
}

} // namespace tarvik
