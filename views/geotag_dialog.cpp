/*
 * Lays out the controls, the preview table and the map, and keeps them in step with one
 * GeotagState. An edit goes to the state first; its changed signal then runs showState, which
 * rebuilds the rows, pins, summary and apply button from what the state reports. Selection has its
 * own loop: a table row or a clicked pin calls selectRow, and selectionChanged runs showSelection,
 * which updates the table and the map. The dialog holds the state by reference, so the state must
 * outlive it.
 */
#include "views/geotag_dialog.h"

#include "screens/geotag_state.h"
#include "views/cancel_apply_buttons.h"
#include "views/read_only_cell.h"
#include "views/track_map_view.h"
#include "views/view_colors.h"
#include "views/zone_combo_box.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvik {

GeotagDialog::GeotagDialog(GeotagState &state, QWidget *parent)
    : QDialog(parent), m_state(state)
{
    setWindowTitle(tr("Place from Track"));
    setModal(true);

    m_zone = new ZoneComboBox(this);
    m_zone->setAccessibleName(tr("Time zone"));
    m_zone->setToolTip(tr("The zone of capture times that do not say their own"));
    m_offset = new QLineEdit(GeotagOptions::offsetText(0), this);
    m_offset->setAccessibleName(tr("Camera offset"));
    m_offset->setToolTip(tr("How far the camera's clock was behind the track's, as "
                            "+H:MM:SS; or drag a photo's pin onto the track"));
    m_maxGap = new QSpinBox(this);
    m_maxGap->setRange(0, 24 * 60);
    m_maxGap->setValue(int(GeotagOptions::defaultMaxGapMinutes));
    m_maxGap->setSuffix(tr(" min"));
    m_maxGap->setAccessibleName(tr("Max gap"));
    m_replace = new QCheckBox(tr("Replace existing positions"), this);
    m_replace->setAccessibleName(m_replace->text());
    auto *choices = new QFormLayout;
    choices->addRow(tr("Time zone:"), m_zone);
    choices->addRow(tr("Camera offset:"), m_offset);
    choices->addRow(tr("Max gap:"), m_maxGap);
    choices->addRow(QString(), m_replace);

    m_summary = new QLabel(this);
    m_summary->setWordWrap(true);
    m_table = new QTableWidget(0, 4, this);
    m_table->setAccessibleName(tr("Preview"));
    m_table->setHorizontalHeaderLabels(
        {tr("Photo"), tr("Capture Time"), tr("Position"), tr("To Nearest Fix")});
    m_table->verticalHeader()->hide();
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setTextElideMode(Qt::ElideMiddle);
    m_table->setWordWrap(false);
    for (int column = 0; column < 4; ++column)
        m_table->horizontalHeader()->setSectionResizeMode(
            column, column == 3 ? QHeaderView::ResizeToContents : QHeaderView::Stretch);
    m_map = new TrackMapView(this);
    m_map->setPinsDraggable(true);
    m_map->setAccessibleName(tr("Track map"));
    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(m_table);
    split->addWidget(m_map);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    auto *buttons = new CancelApplyButtons(this, m_state.applyLabel());
    m_apply = buttons->apply();
    buttons->cancel()->setAccessibleName(tr("Cancel"));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(choices);
    layout->addWidget(m_summary);
    layout->addWidget(split, 1);
    layout->addLayout(buttons);
    resize(960, 560);

    // Connected after the controls have their starting values, so setting those sends nothing to
    // the state.
    connect(m_zone, &QComboBox::currentIndexChanged, this,
            [this] { m_state.setZone(m_zone->zone()); });
    // Comes on Return or on losing the focus, so a half-typed offset is not parsed key by key.
    connect(m_offset, &QLineEdit::editingFinished, this, &GeotagDialog::offsetEdited);
    connect(m_maxGap, &QSpinBox::valueChanged, this,
            [this](int minutes) { m_state.setMaxGapMinutes(minutes); });
    connect(m_replace, &QCheckBox::toggled, this,
            [this](bool on) { m_state.setReplace(on); });
    // The row is -1 when the table has no current cell.
    connect(m_table, &QTableWidget::currentCellChanged, this,
            [this](int row) { m_state.selectRow(row); });
    connect(m_map, &TrackMapView::pinClicked, this, [this](int row) { m_state.selectRow(row); });
    connect(m_map, &TrackMapView::pinDropped, this,
            [this](int row, const GpsLocation &where) { m_state.dropPin(row, where); });
    connect(&m_state, &GeotagState::changed, this, &GeotagDialog::showState);
    connect(&m_state, &GeotagState::selectionChanged, this, &GeotagDialog::showSelection);
    showState();
}

// Text that cannot be parsed is replaced by the offset still in effect.
void GeotagDialog::offsetEdited()
{
    const std::optional<qint64> seconds = GeotagOptions::parseOffset(m_offset->text());
    // Tests whether there is a value, not what it is, so an offset of 0 seconds is accepted.
    if (seconds)
        m_state.setOffset(*seconds);
    else
        m_offset->setText(GeotagOptions::offsetText(m_state.options().offsetSeconds));
}

void GeotagDialog::showState()
{
    // The map gets the track once, at the first call that finds the loading finished; later calls
    // replace just the pins.
    if (!m_trackShown && !m_state.isLoading()) {
        m_map->setTrack(m_state.trackLine(), m_state.untimedPoints());
        m_trackShown = true;
    }
    const QList<GeotagState::Row> rows = m_state.rows();
    // Rows that remain keep their place in the table; setItem below deletes the item it replaces.
    m_table->setRowCount(int(rows.size()));
    QList<TrackMapView::Pin> pins;
    for (int row = 0; row < rows.size(); ++row) {
        const GeotagState::Row &texts = rows[row];
        const QStringList cells{texts.name, texts.captureTime, texts.position, texts.nearestFix};
        for (int column = 0; column < cells.size(); ++column) {
            QTableWidgetItem *item =
                readOnlyCell(cells[column], Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            if (!texts.places && column == 2)
                item->setForeground(problemRed);
            m_table->setItem(row, column, item);
        }
        // A photo without a position has no pin, so a pin carries its row: with pins for rows 0
        // and 2, the second pin still reports row 2.
        if (const std::optional<GpsLocation> pin = m_state.pinOf(row))
            pins.append(TrackMapView::Pin{row, *pin});
    }
    m_map->setPins(pins);
    // Leaves the field alone while it has the focus, so that a refresh does not overwrite what is
    // being typed.
    if (!m_offset->hasFocus())
        m_offset->setText(GeotagOptions::offsetText(m_state.options().offsetSeconds));
    m_summary->setText(m_state.summary());
    // A screen reader reads the label's value, not a fixed name in front of it.
    m_summary->setAccessibleName(m_state.summary());
    m_apply->setText(m_state.applyLabel());
    m_apply->setEnabled(m_state.canApply());
    m_apply->setDefault(m_state.canApply());
    // The pins were just replaced, so the selection is applied again.
    showSelection(m_state.selectedRow());
}

void GeotagDialog::showSelection(int row)
{
    m_map->setSelectedRow(row);
    // Selecting a row fires currentCellChanged, which calls back into the state; the comparison
    // ends that loop once the table is on the row. A negative row goes to the map but leaves the
    // table as it is.
    if (row >= 0 && m_table->currentRow() != row)
        m_table->selectRow(row);
}

} // namespace tarvik
