#pragma once

#include "screens/user_prompts.h"

#include <QPointer>

#include <memory>

class QWidget;

namespace tarvik {

class BatchProgressDialog;

// A batch's progress shown in a window over `parent`, for the dialogs that answer
// the flows. Owned by the window it shows over, so it goes if that window goes first.
class BatchProgressWindow : public BatchProgress
{
public:
    // Nothing for batches small enough to finish before a window would be worth it.
    static std::unique_ptr<BatchProgress> open(const QString &label, int files,
                                               QWidget *parent);

    ~BatchProgressWindow() override;
    void setDone(int files) override;

private:
    explicit BatchProgressWindow(BatchProgressDialog *dialog);

    QPointer<BatchProgressDialog> m_dialog;
};

} // namespace tarvik
