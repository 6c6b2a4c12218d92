/*
 * Holds the choices of a date shift and keeps a matching preview for them. load reads the files
 * once at no offset into m_base, the fixed source of the old dates. Each setter then changes a
 * choice and calls refresh, which reads m_previews anew and emits changed() at the start and again
 * when the answer is in. rows, shiftCount and summary work from m_previews, so the counts lag
 * behind the choices while m_loading is true.
 */
#include "screens/date_shift_state.h"

#include "screens/reason_text.h"

#include <QPointer>

namespace tarvik {

DateShiftState::DateShiftState(QList<FileItem> files, QObject *parent)
    : QObject(parent), m_files(std::move(files))
{
}

bool DateShiftState::offersTakenAt() const
{
    return m_files.size() == 1 && firstCapture().has_value();
}

// Reads m_base, not m_previews, so the answer does not move with the chosen offset. It is empty
// before load has finished and when the first file has a skip reason.
std::optional<CaptureTime> DateShiftState::firstCapture() const
{
    if (m_base.isEmpty() || !m_base.first().skipReason.isEmpty())
        return std::nullopt;
    return m_base.first().oldCapture;
}

void DateShiftState::setOffset(qint64 seconds)
{
    // A typed offset drops the taken-at time; otherwise the next setZone would work the offset out
    // again and overwrite it.
    m_takenAt.reset();
    m_seconds = seconds;
    refresh();
}

void DateShiftState::setTakenAt(const QDateTime &wall)
{
    m_takenAt = wall;
    // Without a capture date there is nothing to measure from, and the previous offset stays.
    if (const std::optional<CaptureTime> capture = firstCapture())
        m_seconds = DateShiftService::offsetFor(*capture, wall, m_zone);
    refresh();
}

void DateShiftState::setZone(const ZoneChoice &zone)
{
    m_zone = zone;
    // The true time is read in the zone, so the offset it gives changes with it.
    if (m_takenAt)
        if (const std::optional<CaptureTime> capture = firstCapture())
            m_seconds = DateShiftService::offsetFor(*capture, *m_takenAt, m_zone);
    refresh();
}

QCoro::Task<> DateShiftState::load()
{
    QPointer<DateShiftState> self(this);
    m_loading = true;
    QCoro::Task<QList<DateShiftPreview>> reading = m_service.preview(m_files, 0, ZoneChoice());
    const QList<DateShiftPreview> base = co_await reading;
    if (!self)
        co_return;
    m_base = base;
    m_loading = false;
    refresh();
}

void DateShiftState::refresh()
{
    m_loading = true;
    Q_EMIT changed();
    // Only the answer for the latest choices is kept.
    const quint64 generation = ++m_generation;
    // With two quick changes numbered 4 and 5, an answer 4 that arrives late finds m_generation at
    // 5 and is dropped, and m_loading stays true until 5 comes.
    QCoro::connect(m_service.preview(m_files, m_seconds, m_zone), this,
                   [this, generation](const QList<DateShiftPreview> &previews) {
                       if (generation != m_generation)
                           return;
                       m_previews = previews;
                       m_loading = false;
                       Q_EMIT changed();
                   });
}

QList<DateShiftState::Row> DateShiftState::rows() const
{
    QList<Row> rows;
    for (const DateShiftPreview &preview : m_previews) {
        Row row{preview.file.name(),
                preview.oldCapture ? preview.oldCapture->displayText() : QStringLiteral("-"),
                preview.newCapture ? preview.newCapture->displayText() : QString(),
                QString()};
        // The skip reason comes first: a file left alone shows why, even if its name would also
        // conflict.
        if (!preview.skipReason.isEmpty()) {
            row.newName = tr("left alone: %1").arg(ReasonText::shown(preview.skipReason));
            row.problem = true;
        } else if (preview.hasConflict) {
            row.newName = tr("CONFLICT: %1").arg(preview.newName);
            row.problem = true;
        } else if (preview.renames()) {
            row.newName = preview.newName;
        }
        rows.append(row);
    }
    return rows;
}

int DateShiftState::shiftCount() const
{
    int count = 0;
    for (const DateShiftPreview &preview : m_previews)
        count += preview.willShift() ? 1 : 0;
    return count;
}

QString DateShiftState::applyLabel() const
{
    return tr("Apply (%1)").arg(shiftCount());
}

QString DateShiftState::summary() const
{
    if (m_loading)
        return tr("Reading the dates…");
    QString text = tr("%n file(s) will be shifted by %1", nullptr, shiftCount())
                       .arg(DateShiftService::formatOffset(m_seconds));
    int left = 0;
    int conflicts = 0;
    for (const DateShiftPreview &preview : m_previews) {
        left += preview.skipReason.isEmpty() ? 0 : 1;
        // A file with a skip reason is counted in left only, so no file turns up in both numbers.
        conflicts += preview.skipReason.isEmpty() && preview.hasConflict ? 1 : 0;
    }
    if (left > 0)
        text += tr(", %n left alone", nullptr, left);
    if (conflicts > 0)
        text += tr(", %n skipped due to naming conflicts", nullptr, conflicts);
    return text;
}

} // namespace tarvik
