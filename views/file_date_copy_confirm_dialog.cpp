/*
 * Lays out a modal confirmation for copying dates, filled from the plan in the constructor: both
 * names, the new times and a zone picker. The caller may add lines through setChanges and reads
 * the picked zone back through zone(). The dialog writes no dates itself.
 */
#include "views/file_date_copy_confirm_dialog.h"

#include "views/cancel_apply_buttons.h"
#include "views/file_detail_panel.h"
#include "views/zone_combo_box.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvik {

namespace {

constexpr int copyConfirmWidth = 450;

QLabel *boldName(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(name, parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    // A file name may look like markup; plain text shows it as it is, where a label's default is
    // to guess the format.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

FileDateCopyConfirmDialog::FileDateCopyConfirmDialog(const FileDateCopyPlan &plan,
                                                     const QString &offsetLabel, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Copy File Dates"));
    setModal(true);

    QString times = tr("Created: %1\nModified: %2")
                        .arg(FileDetailPanel::formatDateTime(plan.newCreated()),
                             FileDetailPanel::formatDateTime(plan.newModified()));
    if (plan.offsetSeconds() != 0)
        times += QLatin1Char('\n') + tr("(offset: %1)").arg(offsetLabel);
    m_times = new QLabel(times, this);
    m_times->setTextFormat(Qt::PlainText);
    QFont small = m_times->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    m_times->setFont(small);
    m_times->setStyleSheet(QStringLiteral("color: gray;"));

    m_changes = new QLabel(this);
    m_changes->setTextFormat(Qt::PlainText);
    m_changes->setWordWrap(true);
    m_changes->hide();
    m_zone = new ZoneComboBox(this);
    // The picker gets the same two moments that the times label shows, also in local time.
    m_zone->setDates({plan.newCreated().toLocalTime(), plan.newModified().toLocalTime()});
    auto *zoneRow = new QFormLayout;
    zoneRow->addRow(tr("Time zone:"), m_zone);

    auto *buttons = new CancelApplyButtons(this, tr("Apply"));
    m_cancel = buttons->cancel();
    m_apply = buttons->apply();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Copy dates from:"), this));
    layout->addWidget(boldName(plan.source().name(), this));
    layout->addSpacing(8);
    layout->addWidget(new QLabel(tr("To:"), this));
    layout->addWidget(boldName(plan.target().name(), this));
    layout->addSpacing(8);
    layout->addWidget(m_times);
    layout->addWidget(m_changes);
    layout->addLayout(zoneRow);
    layout->addLayout(buttons);
    // Fixing the width leaves 450 px for the content, so a long name wraps and adds height instead
    // of widening the dialog. With margins of 11 on each side the dialog is 472 px wide.
    setFixedWidth(copyConfirmWidth + layout->contentsMargins().left()
                  + layout->contentsMargins().right());
}

void FileDateCopyConfirmDialog::setChanges(const QStringList &changes)
{
    m_changes->setText(changes.join(QLatin1Char('\n')));
    m_changes->setVisible(!changes.isEmpty());
}

QString FileDateCopyConfirmDialog::changesText() const
{
    // isHidden looks at the label's own flag. isVisible would also be false while the dialog is
    // not yet on screen, and changes set before showing it would read as empty.
    return m_changes->isHidden() ? QString() : m_changes->text();
}

ZoneChoice FileDateCopyConfirmDialog::zone() const
{
    return m_zone->zone();
}

QString FileDateCopyConfirmDialog::timesText() const
{
    return m_times->text();
}

} // namespace tarvik
