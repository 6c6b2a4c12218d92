#include "views/batch_progress_dialog.h"

#include <QProgressBar>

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
    // A screen reader reads the bar by its name: what is in progress.
    setAccessibleName(label);
    if (auto *bar = findChild<QProgressBar *>())
        bar->setAccessibleName(label);
}

} // namespace tarvik
