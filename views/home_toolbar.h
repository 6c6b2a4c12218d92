#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

class QLabel;
class QToolButton;

namespace tarvik {

class FolderBreadcrumb;

// The row across the top of the home screen. It shows what it is given and
// reports presses; the home screen decides what they do.
class HomeToolbar : public QWidget
{
    Q_OBJECT
public:
    struct State
    {
        bool canGoUp = false;
        bool folderShown = false;
        bool bucketsVisible = true;
        bool locationBucketsVisible = false;
        bool aiOffered = false; // the AI flow is wired in
        bool aiEnabled = false;
        QString status;
        QList<QPair<QString, QString>> crumbs;
    };

    explicit HomeToolbar(QWidget *parent = nullptr);

    void setState(const State &state);

    // "12 items", or "12 items  (3 selected)" from two selected paths on.
    static QString statusText(int itemCount, int selectedCount);

    QToolButton *upButton() const { return m_up; }
    QToolButton *openButton() const { return m_open; }
    QToolButton *bucketsButton() const { return m_buckets; }
    QToolButton *locationsButton() const { return m_locations; }
    QToolButton *aiButton() const { return m_ai; }
    QToolButton *refreshButton() const { return m_refresh; }
    FolderBreadcrumb *breadcrumb() const { return m_breadcrumb; }
    QLabel *statusLabel() const { return m_status; }

Q_SIGNALS:
    void goUpClicked();
    void openClicked();
    void toggleBucketsClicked();
    void toggleLocationBucketsClicked();
    void aiClicked();
    void refreshClicked();
    void navigateRequested(const QString &path);

protected:
    void paintEvent(QPaintEvent *event) override;
    // A new theme redraws the icons in its text colour.
    void changeEvent(QEvent *event) override;

private:
    QToolButton *addButton(const QString &tip);

    void applyIcons();

    bool m_bucketsVisible = false;
    bool m_locationBucketsVisible = false;
    QToolButton *m_up = nullptr;
    QToolButton *m_open = nullptr;
    QToolButton *m_buckets = nullptr;
    QToolButton *m_locations = nullptr;
    QToolButton *m_ai = nullptr;
    FolderBreadcrumb *m_breadcrumb = nullptr;
    QToolButton *m_refresh = nullptr;
    QLabel *m_status = nullptr;
};

} // namespace tarvik
