#pragma once

#include <QWidget>

class QPushButton;

namespace tarvik {

// What the body shows before any folder was opened.
class EmptyFolderView : public QWidget
{
    Q_OBJECT
public:
    explicit EmptyFolderView(QWidget *parent = nullptr);
    QPushButton *openButton() const { return m_open; }

Q_SIGNALS:
    void openClicked();

private:
    QPushButton *m_open = nullptr;
};

} // namespace tarvik
