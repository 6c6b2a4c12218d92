#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QTimer;
class QToolButton;

namespace tarvik {

// The one message bar at the bottom of the window. A new message replaces the
// one shown.
class NotificationBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int singleFailureMs = 4000;
    static constexpr int batchMs = 10000; // what a batch of files reports

    explicit NotificationBar(QWidget *parent = nullptr);

    // durationMs 0 keeps the message until the user closes it or uses the action.
    void showMessage(const QString &text, int durationMs = singleFailureMs,
                     bool closable = true, const QString &actionLabel = {},
                     std::function<void()> action = {});
    void dismiss();

    QString text() const;
    bool hasAction() const;
    QPushButton *actionButton() const { return m_action; }
    QToolButton *closeButton() const { return m_close; }

private:
    void setActionName(const QString &label);

    QLabel *m_label = nullptr;
    QPushButton *m_action = nullptr;
    QToolButton *m_close = nullptr;
    QTimer *m_timer = nullptr;
    std::function<void()> m_onAction;
};

} // namespace tarvik
