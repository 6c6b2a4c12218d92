#pragma once

#include "models/location_bucket.h"
#include "models/location_sync_preview.h"

#include <QDialog>
#include <QList>

class QLabel;
class QListWidget;
class QPushButton;

namespace tarvik {

// "Apply Location": the bucket, the files that will receive its position, and a
// warning for those whose position will be overwritten. Accepted means apply; any
// other close means cancel.
class LocationAssignmentConfirmDialog : public QDialog
{
    Q_OBJECT
public:
    LocationAssignmentConfirmDialog(const LocationBucket &bucket,
                                    const QList<LocationSyncPreview> &previews,
                                    QWidget *parent = nullptr);

    // "1 file already has GPS data (will be overwritten)"; empty when none has.
    QString warningText() const;
    // "2 files will receive GPS coordinates:"
    QString summaryText() const;
    QString positionText() const;
    QListWidget *list() const { return m_list; }
    QPushButton *applyButton() const { return m_apply; }
    QPushButton *cancelButton() const { return m_cancel; }

    static QString overwriteText(qsizetype count);

private:
    QLabel *m_position = nullptr;
    QLabel *m_warning = nullptr;
    QLabel *m_summary = nullptr;
    QListWidget *m_list = nullptr;
    QPushButton *m_apply = nullptr;
    QPushButton *m_cancel = nullptr;
};

} // namespace tarvik
