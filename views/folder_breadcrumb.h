#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

class QHBoxLayout;
class QScrollArea;

namespace tarvik {

// The path of the shown folder as links; every component but the last goes there.
class FolderBreadcrumb : public QWidget
{
    Q_OBJECT
public:
    explicit FolderBreadcrumb(QWidget *parent = nullptr);

    // (label, path) pairs from the root to the shown folder.
    void setCrumbs(const QList<QPair<QString, QString>> &crumbs);

Q_SIGNALS:
    void navigateRequested(const QString &path);

private:
    QScrollArea *m_scroll = nullptr;
    QWidget *m_row = nullptr;
    QHBoxLayout *m_layout = nullptr;
};

} // namespace tarvik
