/*
 * Edits a date shift held in a DateShiftState and shows the resulting preview. Each control change
 * runs one of the edited slots, which passes the new offset, taken-at time or zone to the state;
 * the state's changed signal then runs showState, which refills the table, summary and apply
 * button. The two radio buttons decide which of the two inputs counts, and the other one's widgets
 * are disabled. The dialog holds the state by reference, so the state must outlive it.
 */
#include "views/date_shift_dialog.h"

#include "screens/date_shift_state.h"
#include "views/cancel_apply_buttons.h"
#include "views/read_only_cell.h"
#include "views/view_colors.h"
#include "views/zone_combo_box.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvik {

namespace {

constexpr int shiftDialogWidth = 720;

// The range starts at zero because the direction comes from the sign box, not from negative
// numbers.
QSpinBox *spin(QWidget *parent, int maximum, const QString &name, const QString &suffix)
{
    auto *box = new QSpinBox(parent);
    box->setRange(0, maximum);
    box->setSuffix(suffix);
    box->setAccessibleName(name);
    return box;
}

} // namespace

DateShiftDialog::DateShiftDialog(DateShiftState &state, QWidget *parent)
    : QDialog(parent), m_state(state)
{
    setWindowTitle(tr("Shift Dates"));
    setModal(true);

    m_byOffset = new QRadioButton(tr("Shift by"), this);
    m_byOffset->setChecked(true);
    m_sign = new QComboBox(this);
    // The order matters: offsetEdited reads index 1 as minus.
    m_sign->addItems({QStringLiteral("+"), QStringLiteral("\u2212")});
    m_sign->setAccessibleName(tr("Direction"));
    m_days = spin(this, 36500, tr("Days"), tr(" d", "days"));
    m_hours = spin(this, 23, tr("Hours"), tr(" h", "hours"));
    m_minutes = spin(this, 59, tr("Minutes"), tr(" min", "minutes"));
    m_seconds = spin(this, 59, tr("Seconds"), tr(" s", "seconds"));
    auto *offsetRow = new QHBoxLayout;
    offsetRow->addWidget(m_byOffset);
    for (QWidget *widget : std::initializer_list<QWidget *>{m_sign, m_days, m_hours, m_minutes,
                                                            m_seconds})
        offsetRow->addWidget(widget);
    offsetRow->addStretch();

    m_byTakenAt = new QRadioButton(tr("This photo was taken at"), this);
    m_takenAt = new QDateTimeEdit(this);
    m_takenAt->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    m_takenAt->setAccessibleName(tr("Taken at"));
    // Starts from the photo's present capture time, so the user only corrects what is wrong.
    // Without a capture the field keeps Qt's own default.
    if (const std::optional<CaptureTime> capture = m_state.firstCapture())
        m_takenAt->setDateTime(capture->wallTime());
    const bool takenAt = m_state.offersTakenAt();
    m_byTakenAt->setEnabled(takenAt);
    // Disabled even when the choice is offered, because the dialog opens in offset mode;
    // takenAtEdited enables it.
    m_takenAt->setEnabled(false);
    if (!takenAt)
        m_byTakenAt->setToolTip(tr("For one selected photo with a capture date"));
    auto *takenRow = new QHBoxLayout;
    takenRow->addWidget(m_byTakenAt);
    takenRow->addWidget(m_takenAt);
    takenRow->addStretch();

    m_zone = new ZoneComboBox(this);
    auto *zoneRow = new QFormLayout;
    zoneRow->addRow(tr("Time zone:"), m_zone);

    m_summary = new QLabel(this);
    m_table = new QTableWidget(0, 4, this);
    m_table->setAccessibleName(tr("Preview"));
    m_table->setHorizontalHeaderLabels(
        {tr("Name"), tr("Capture Date"), tr("New Capture Date"), tr("New Name")});
    m_table->verticalHeader()->hide();
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setTextElideMode(Qt::ElideMiddle);
    m_table->setWordWrap(false);
    for (int column = 0; column < 4; ++column)
        m_table->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Stretch);
    m_table->setMinimumHeight(200);

    auto *buttons = new CancelApplyButtons(this, m_state.applyLabel());
    m_apply = buttons->apply();

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(offsetRow);
    layout->addLayout(takenRow);
    layout->addLayout(zoneRow);
    layout->addWidget(m_summary);
    layout->addWidget(m_table);
    layout->addLayout(buttons);
    setMinimumWidth(shiftDialogWidth);

    // Connected only after the widgets have their starting values, so building the dialog sends no
    // edits to the state. The closing showState call fills the preview for the first time.
    connect(m_byOffset, &QRadioButton::toggled, this, &DateShiftDialog::offsetEdited);
    connect(m_byTakenAt, &QRadioButton::toggled, this, &DateShiftDialog::takenAtEdited);
    connect(m_sign, &QComboBox::currentIndexChanged, this, &DateShiftDialog::offsetEdited);
    for (QSpinBox *box : {m_days, m_hours, m_minutes, m_seconds})
        connect(box, &QSpinBox::valueChanged, this, &DateShiftDialog::offsetEdited);
    connect(m_takenAt, &QDateTimeEdit::dateTimeChanged, this, &DateShiftDialog::takenAtEdited);
    connect(m_zone, &QComboBox::currentIndexChanged, this, &DateShiftDialog::zoneEdited);
    connect(&m_state, &DateShiftState::changed, this, &DateShiftDialog::showState);
    showState();
}

void DateShiftDialog::offsetEdited()
{
    // Switching modes toggles both radio buttons, so both slots run. The one whose button is now
    // off returns here, and only the chosen mode reaches the state.
    if (!m_byOffset->isChecked())
        return;
    for (QWidget *widget : std::initializer_list<QWidget *>{m_sign, m_days, m_hours, m_minutes,
                                                            m_seconds})
        widget->setEnabled(true);
    m_takenAt->setEnabled(false);
    // 1 day, 2 hours, 3 minutes and 4 seconds give ((1 * 24 + 2) * 60 + 3) * 60 + 4 = 93784. The
    // 64-bit start is needed because 36500 days are 3153600000 seconds, more than a 32-bit int
    // holds.
    const qint64 seconds =
        ((qint64(m_days->value()) * 24 + m_hours->value()) * 60 + m_minutes->value()) * 60
        + m_seconds->value();
    m_state.setOffset(m_sign->currentIndex() == 1 ? -seconds : seconds);
}

void DateShiftDialog::takenAtEdited()
{
    if (!m_byTakenAt->isChecked())
        return;
    for (QWidget *widget : std::initializer_list<QWidget *>{m_sign, m_days, m_hours, m_minutes,
                                                            m_seconds})
        widget->setEnabled(false);
    m_takenAt->setEnabled(true);
    // Sent on the switch to this mode as well as on each edit, so the state takes over the time
    // already in the field.
    m_state.setTakenAt(m_takenAt->dateTime());
}

void DateShiftDialog::zoneEdited()
{
    m_state.setZone(m_zone->zone());
}

void DateShiftDialog::showState()
{
    // Rebuilds the preview from the state alone. The row count is set first because setItem needs
    // an existing row; the table owns the items and deletes the one it replaces.
    const QList<DateShiftState::Row> rows = m_state.rows();
    m_table->setRowCount(int(rows.size()));
    for (int row = 0; row < rows.size(); ++row) {
        const DateShiftState::Row &texts = rows[row];
        const QStringList cells{texts.name, texts.oldDate, texts.newDate, texts.newName};
        for (int column = 0; column < cells.size(); ++column) {
            QTableWidgetItem *item = readOnlyCell(cells[column]);
            // Column 3 is the new name, the only cell coloured for a problem.
            if (texts.problem && column == 3)
                item->setForeground(problemRed);
            m_table->setItem(row, column, item);
        }
    }
    // Files without a new capture date are left out, so the zone box may get fewer dates than the
    // table has rows, or none.
    QList<QDateTime> walls;
    for (const DateShiftPreview &preview : m_state.previews()) {
        if (preview.newCapture)
            walls.append(preview.newCapture->wallTime());
    }
    m_zone->setDates(walls);
    m_summary->setText(m_state.summary());
    m_apply->setText(m_state.applyLabel());
    // While the state cannot be applied, the button is neither enabled nor the dialog's default.
    m_apply->setEnabled(m_state.canApply());
    m_apply->setDefault(m_state.canApply());
}

} // namespace tarvik
