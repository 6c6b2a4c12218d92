#pragma once

#include <QProgressDialog>

namespace tarvik {

// Shows how far a batch over files has come. It does not block the window and
// offers no cancel: every file of a batch is tried.
class BatchProgressDialog : public QProgressDialog
{
    Q_OBJECT
public:
    // Batches up to this many files finish before a window would be worth showing.
    static constexpr int threshold = 3;

    BatchProgressDialog(const QString &label, int total, QWidget *parent = nullptr);
};

} // namespace tarvik
