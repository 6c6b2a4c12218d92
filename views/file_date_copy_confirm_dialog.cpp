#include "views/file_date_copy_confirm_dialog.h"

#include "views/cancel_apply_buttons.h"
#include "views/file_detail_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int contentWidth = 450;

QLabel *boldName(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(name, parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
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
    layout->addLayout(buttons);
    setFixedWidth(contentWidth + layout->contentsMargins().left()
                  + layout->contentsMargins().right());
}

QString FileDateCopyConfirmDialog::timesText() const
{
    return m_times->text();
}
