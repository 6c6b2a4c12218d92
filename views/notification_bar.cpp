/*
 * Shows one message at a time in a dark strip with an optional action button and close button.
 * showMessage() overwrites whatever the bar held, restarts the countdown and shows the widget
 * again, so nothing queues. The timer, the close button and the action button all end in
 * dismiss(), which hides the bar and drops the stored callback.
 */
#include "views/notification_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace tarvik {

NotificationBar::NotificationBar(QWidget *parent) : QWidget(parent)
{
    setAccessibleName(tr("Notification"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x32, 0x32, 0x32));
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);

    m_label = new QLabel(this);
    m_label->setWordWrap(true);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The theme's style sheet colours labels for the window background; this bar
    // is dark in every theme.
    m_label->setStyleSheet(QStringLiteral("color: white;"));
    m_action = new QPushButton(this);
    m_action->setFlat(true);
    m_action->setStyleSheet(QStringLiteral("color: #90caf9; font-weight: 600;"));
    setActionName(QString());
    m_close = new QToolButton(this);
    m_close->setText(QStringLiteral("✕"));
    m_close->setAutoRaise(true);
    m_close->setToolTip(tr("Close"));
    m_close->setAccessibleName(tr("Close"));
    m_close->setStyleSheet(QStringLiteral("color: white;"));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 8, 8, 8);
    layout->addWidget(m_label, 1);
    layout->addWidget(m_action);
    layout->addWidget(m_close);

    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &NotificationBar::dismiss);
    connect(m_close, &QToolButton::clicked, this, &NotificationBar::dismiss);
    // dismiss() empties m_onAction, so the callback is copied out first. It runs after the bar is
    // hidden, which lets it call showMessage() itself without its new message being dismissed.
    connect(m_action, &QPushButton::clicked, this, [this] {
        auto action = m_onAction;
        dismiss();
        if (action)
            action();
    });
    hide();
}

void NotificationBar::showMessage(const QString &text, int durationMs, bool closable,
                                  const QString &actionLabel, std::function<void()> action)
{
    m_label->setText(text);
    m_label->setAccessibleName(text);
    m_onAction = std::move(action);
    m_action->setText(actionLabel);
    setActionName(actionLabel);
    m_action->setVisible(!actionLabel.isEmpty());
    m_close->setVisible(closable);
    // A countdown left from the previous message would hide this one early. With 0 nothing is
    // started again, so the message stays.
    m_timer->stop();
    if (durationMs > 0)
        m_timer->start(durationMs);
    show();
    raise();
}

// The button is in the tree even while hidden, so it is named also without a label.
void NotificationBar::setActionName(const QString &label)
{
    m_action->setAccessibleName(label.isEmpty() ? tr("Notification action") : label);
}

void NotificationBar::dismiss()
{
    m_timer->stop();
    m_onAction = {};
    hide();
}

QString NotificationBar::text() const
{
    // With a parent, this asks whether the bar itself is hidden, not whether the window is on
    // screen, so the text can be read before the window is shown.
    return isVisibleTo(parentWidget()) ? m_label->text() : QString();
}

bool NotificationBar::hasAction() const
{
    return !m_action->isHidden();
}

} // namespace tarvik
