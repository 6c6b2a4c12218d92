/*
 * Shows a batch's progress in a dialog for as long as the BatchProgress object lives.
 */
#include "screens/batch_progress_window.h"

#include "views/batch_progress_dialog.h"

namespace tarvik {

std::unique_ptr<BatchProgress> BatchProgressWindow::open(const QString &label, int files,
                                                         QWidget *parent)
{
    // A batch of exactly the threshold gets no window, so callers must expect null.
    if (files <= BatchProgressDialog::threshold)
        return nullptr;
    return std::unique_ptr<BatchProgress>(
        new BatchProgressWindow(new BatchProgressDialog(label, files, parent)));
}

BatchProgressWindow::BatchProgressWindow(BatchProgressDialog *dialog) : m_dialog(dialog) {}

BatchProgressWindow::~BatchProgressWindow()
{
    // The pointer is null if the parent already deleted the dialog, and deleting null does
    // nothing.
    delete m_dialog;
}

void BatchProgressWindow::setDone(int files)
{
    if (m_dialog)
        m_dialog->setValue(files);
}

} // namespace tarvik
