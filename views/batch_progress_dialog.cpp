#include "views/batch_progress_dialog.h"

namespace tarvik {

BatchProgressDialog::BatchProgressDialog(const QString &label, int total, QWidget *parent)
    : QProgressDialog(label, QString(), 0, total, parent)
{
    setWindowTitle(QStringLiteral("Tarvik"));
    setWindowModality(Qt::NonModal);
    setCancelButton(nullptr);
    setMinimumDuration(0);
    setAutoClose(false);
    setAutoReset(false);
    setValue(0);
}

} // namespace tarvik
