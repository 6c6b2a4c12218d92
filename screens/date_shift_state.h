#pragma once

#include "models/date_shift_preview.h"
#include "models/file_item.h"
#include "models/zone_choice.h"
#include "services/operations/date_shift_service.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>

#include <optional>

namespace tarvik {

// What the "Shift Dates…" dialog shows and edits, without a widget: the offset
// (typed, or following from "this photo was taken at" for one photo), the zone,
// and the preview of every file, read again whenever a choice changes.
class DateShiftState : public QObject
{
    Q_OBJECT
public:
    struct Row
    {
        QString name;
        QString oldDate;
        QString newDate;
        QString newName; // empty when the name stays; the reason when left alone
        bool problem = false;
    };

    explicit DateShiftState(QList<FileItem> files, QObject *parent = nullptr);

    const QList<FileItem> &files() const { return m_files; }
    // "This photo was taken at" is offered for one file with a capture date.
    bool offersTakenAt() const;
    // The capture date of the one file, as the camera has it (after `load`).
    std::optional<CaptureTime> firstCapture() const;

    void setOffset(qint64 seconds);
    // The wall-clock time the one photo was really taken at, in the zone.
    void setTakenAt(const QDateTime &wall);
    void setZone(const ZoneChoice &zone);

    qint64 seconds() const { return m_seconds; }
    const ZoneChoice &zone() const { return m_zone; }
    const QList<DateShiftPreview> &previews() const { return m_previews; }
    // True while the previews are being read for the latest choices.
    bool isLoading() const { return m_loading; }

    QList<Row> rows() const;
    int shiftCount() const;
    // "Apply (3)"; disabled when nothing would shift or while loading.
    QString applyLabel() const;
    bool canApply() const { return !m_loading && shiftCount() > 0 && m_seconds != 0; }
    // "3 files will be shifted by +01:02:00", with the skipped and conflicting.
    QString summary() const;

    // Reads the files' capture dates; call once before showing.
    QCoro::Task<> load();

Q_SIGNALS:
    void changed();

private:
    void refresh();

    QList<FileItem> m_files;
    QList<DateShiftPreview> m_base; // the previews at no offset: the old dates
    QList<DateShiftPreview> m_previews;
    std::optional<QDateTime> m_takenAt;
    qint64 m_seconds = 0;
    ZoneChoice m_zone;
    bool m_loading = false;
    quint64 m_generation = 0;
    DateShiftService m_service;
};

} // namespace tarvik
