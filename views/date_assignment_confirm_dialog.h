#pragma once

#include "models/date_sync_preview.h"
#include "models/zone_choice.h"

#include <QDialog>
#include <QList>

class QLabel;
class QPushButton;
class QTableWidget;

namespace tarvik {

class ZoneComboBox;

// "Apply Date": old and new names of the files a date will be applied to, the
// conflicts marked. Accepted means apply; any other close means cancel.
class DateAssignmentConfirmDialog : public QDialog
{
    Q_OBJECT
public:
    explicit DateAssignmentConfirmDialog(const QList<DateSyncPreview> &previews,
                                         QWidget *parent = nullptr);

    // "1 file skipped due to naming conflicts"; empty without conflicts.
    QString warningText() const;
    // "2 files will be renamed:"
    QString summaryText() const;
    // "The EXIF dates of 2 photos will be overwritten (old values below)."; empty
    // when no file takes EXIF dates.
    QString exifText() const;
    QTableWidget *table() const { return m_table; }
    ZoneComboBox *zoneBox() const { return m_zone; }
    ZoneChoice zone() const;
    QPushButton *applyButton() const { return m_apply; }
    QPushButton *cancelButton() const { return m_cancel; }

    // "N file" + "s" unless N is 1.
    static QString fileCount(qsizetype count);

private:
    QLabel *m_warning = nullptr;
    QLabel *m_summary = nullptr;
    QLabel *m_exif = nullptr;
    ZoneComboBox *m_zone = nullptr;
    QTableWidget *m_table = nullptr;
    QPushButton *m_apply = nullptr;
    QPushButton *m_cancel = nullptr;
};

} // namespace tarvik
