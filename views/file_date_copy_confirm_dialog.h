#pragma once

#include "models/file_date_copy_plan.h"
#include "models/zone_choice.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace tarvik {

class ZoneComboBox;

// "Copy File Dates": which file's dates go onto which, and the times written.
// Accepted means apply.
class FileDateCopyConfirmDialog : public QDialog
{
    Q_OBJECT
public:
    // `offsetLabel` ("+1 hour") is shown only for a plan with an offset.
    FileDateCopyConfirmDialog(const FileDateCopyPlan &plan, const QString &offsetLabel,
                              QWidget *parent = nullptr);

    // "Created: …\nModified: …" and, with an offset, "\n(offset: +1 hour)".
    QString timesText() const;
    // What else the copy changes, one line each ("Renames it to …").
    void setChanges(const QStringList &changes);
    QString changesText() const;
    ZoneChoice zone() const;
    QPushButton *applyButton() const { return m_apply; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    QLabel *m_times = nullptr;
    QLabel *m_changes = nullptr;
    ZoneComboBox *m_zone = nullptr;
    QPushButton *m_apply = nullptr;
    QPushButton *m_cancel = nullptr;
};

} // namespace tarvik
