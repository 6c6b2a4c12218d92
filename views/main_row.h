#pragma once

#include <QWidget>

namespace tarvik {

class SplitDivider;

// Lays out, left to right, the date bucket panel, the location bucket panel, the
// file list, the divider and the detail panel with the widths of HomeLayout.
class MainRow : public QWidget
{
    Q_OBJECT
public:
    MainRow(QWidget *datePanel, QWidget *locationPanel, QWidget *list, QWidget *detail,
            QWidget *parent = nullptr);

    void setPanelsVisible(bool datePanel, bool locationPanel);
    void setListFraction(double fraction);
    int visiblePanels() const { return int(m_dateVisible) + int(m_locationVisible); }
    SplitDivider *divider() const { return m_divider; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void relayout();

    QWidget *m_datePanel;
    QWidget *m_locationPanel;
    QWidget *m_list;
    QWidget *m_detail;
    SplitDivider *m_divider;
    bool m_dateVisible = false;
    bool m_locationVisible = false;
    double m_listFraction = 0.65;
};

} // namespace tarvik
