#include "views/date_assignment_confirm_dialog.h"

#include "views/cancel_apply_buttons.h"
#include "views/read_only_cell.h"
#include "views/view_colors.h"
#include "views/zone_combo_box.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace tarvik {

namespace {

constexpr int dateConfirmWidth = 560;
constexpr int tableMaxHeight = 300;

} // namespace

QString DateAssignmentConfirmDialog::fileCount(qsizetype count)
{
    return tr("%n file(s)", nullptr, int(count));
}

DateAssignmentConfirmDialog::DateAssignmentConfirmDialog(const QList<DateSyncPreview> &previews,
                                                         QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Apply Date"));
    setModal(true);

    const auto conflicts = std::count_if(previews.begin(), previews.end(),
                                         [](const DateSyncPreview &p) { return p.hasConflict(); });
    const qsizetype applicable = previews.size() - conflicts;

    m_warning = new QLabel(this);
    if (conflicts > 0) {
        m_warning->setText(
            tr("%n file(s) skipped due to naming conflicts", nullptr, int(conflicts)));
        m_warning->setStyleSheet(QStringLiteral("color: %1;").arg(warningOrange.name()));
    }
    const QIcon warningIcon = style()->standardIcon(QStyle::SP_MessageBoxWarning);
    auto *warningIconLabel = new QLabel(this);
    warningIconLabel->setPixmap(warningIcon.pixmap(16, 16));
    auto *warningRow = new QHBoxLayout;
    warningRow->addWidget(warningIconLabel);
    warningRow->addWidget(m_warning, 1);
    warningIconLabel->setVisible(conflicts > 0);
    m_warning->setVisible(conflicts > 0);

    m_summary = new QLabel(tr("%n file(s) will be renamed:", nullptr, int(applicable)), this);

    // The EXIF dates a photo loses are listed beside its new name.
    const auto photos = std::count_if(previews.begin(), previews.end(), [](const DateSyncPreview &p) {
        return p.writesExif() && !p.hasConflict();
    });
    m_exif = new QLabel(this);
    m_exif->setWordWrap(true);
    if (photos > 0)
        m_exif->setText(tr("The EXIF dates (DateTimeOriginal, CreateDate, ModifyDate "
                                       "and their zones) of %1 will be overwritten.")
                            .arg(photos == 1 ? tr("1 photo")
                                             : tr("%1 photos").arg(photos)));
    m_exif->setVisible(photos > 0);

    m_table = new QTableWidget(int(previews.size()), photos > 0 ? 4 : 3, this);
    QStringList headers{tr("Current Name"), QString(), tr("New Name")};
    if (photos > 0)
        headers << tr("EXIF Date Overwritten");
    m_table->setHorizontalHeaderLabels(headers);
    m_table->verticalHeader()->hide();
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setFocusPolicy(Qt::NoFocus); // nothing to pick here; no focus frame on a cell
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setTextElideMode(Qt::ElideMiddle);
    m_table->setWordWrap(false);
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
    m_table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    if (photos > 0)
        m_table->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    m_table->setColumnWidth(1, 32);
    QFont bold = font();
    bold.setBold(true);
    QColor faintRed = problemRed;
    faintRed.setAlphaF(0.08);
    for (int row = 0; row < previews.size(); ++row) {
        const DateSyncPreview &preview = previews[row];
        QTableWidgetItem *old = readOnlyCell(preview.oldName());
        if (!preview.hasConflict()) {
            QTableWidgetItem *arrow = readOnlyCell(QStringLiteral("→"));
            arrow->setForeground(Qt::gray);
            arrow->setTextAlignment(Qt::AlignCenter);
            m_table->setItem(row, 0, old);
            m_table->setItem(row, 1, arrow);
            m_table->setItem(row, 2, readOnlyCell(preview.newName()));
            if (photos > 0 && preview.writesExif())
                m_table->setItem(row, 3,
                                 readOnlyCell(preview.oldExifDate()
                                                  ? preview.oldExifDate()->displayText()
                                                  : QStringLiteral("none")));
            continue;
        }
        old->setForeground(problemRed);
        QTableWidgetItem *mark = readOnlyCell(QString());
        mark->setIcon(warningIcon);
        QTableWidgetItem *conflict = readOnlyCell(tr("CONFLICT"));
        conflict->setToolTip(preview.newName());
        conflict->setForeground(problemRed);
        conflict->setFont(bold);
        for (QTableWidgetItem *item : {old, mark, conflict})
            item->setBackground(faintRed);
        m_table->setItem(row, 0, old);
        m_table->setItem(row, 1, mark);
        m_table->setItem(row, 2, conflict);
    }
    m_table->resizeRowsToContents();
    const int rowsHeight = m_table->verticalHeader()->length()
        + m_table->horizontalHeader()->height() + 2 * m_table->frameWidth();
    m_table->setFixedHeight(std::min(tableMaxHeight, rowsHeight));

    m_zone = new ZoneComboBox(this);
    auto *zoneRow = new QFormLayout;
    zoneRow->addRow(tr("Time zone:"), m_zone);

    auto *buttons = new CancelApplyButtons(this, tr("Apply (%1)").arg(applicable));
    m_cancel = buttons->cancel();
    m_apply = buttons->apply();
    m_apply->setEnabled(applicable > 0);
    m_apply->setDefault(applicable > 0);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(warningRow);
    layout->addWidget(m_summary);
    layout->addWidget(m_table);
    layout->addWidget(m_exif);
    layout->addLayout(zoneRow);
    layout->addLayout(buttons);
    setFixedWidth(dateConfirmWidth + layout->contentsMargins().left()
                  + layout->contentsMargins().right());
}

QString DateAssignmentConfirmDialog::warningText() const
{
    return m_warning->isHidden() ? QString() : m_warning->text();
}

QString DateAssignmentConfirmDialog::exifText() const
{
    return m_exif->isHidden() ? QString() : m_exif->text();
}

ZoneChoice DateAssignmentConfirmDialog::zone() const
{
    return m_zone->zone();
}

QString DateAssignmentConfirmDialog::summaryText() const
{
    return m_summary->text();
}

} // namespace tarvik
