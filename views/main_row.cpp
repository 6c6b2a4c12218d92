/*
 * Places its children by hand instead of using a Qt layout. The widths come from HomeLayout; each
 * change of size, panel visibility or list fraction ends in relayout(), which computes the whole
 * row afresh, so no position carries over from the last pass.
 */
#include "views/main_row.h"

#include "views/home_layout.h"
#include "views/split_divider.h"

namespace tarvik {

MainRow::MainRow(QWidget *datePanel, QWidget *locationPanel, QWidget *list, QWidget *detail,
                 QWidget *parent)
    : QWidget(parent), m_datePanel(datePanel), m_locationPanel(locationPanel), m_list(list),
      m_detail(detail), m_divider(new SplitDivider(this))
{
    // Geometry is relative to the parent, so the widgets must be children of the row before they
    // are placed.
    for (QWidget *w : {m_datePanel, m_locationPanel, m_list, m_detail})
        w->setParent(this);
    relayout();
}

void MainRow::setPanelsVisible(bool datePanel, bool locationPanel)
{
    m_dateVisible = datePanel;
    m_locationVisible = locationPanel;
    relayout();
}

void MainRow::setListFraction(double fraction)
{
    m_listFraction = fraction;
    relayout();
}

void MainRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void MainRow::relayout()
{
    const HomeLayout::MainRow widths =
        HomeLayout::mainRow(width(), visiblePanels(), m_listFraction);
    const int h = height();
    int x = 0;
    // A hidden panel takes no width. With a panel width of 200 the list starts at 0, 200 or 400
    // for none, one or both shown.
    for (auto [panel, visible] : {std::pair{m_datePanel, m_dateVisible},
                                  std::pair{m_locationPanel, m_locationVisible}}) {
        panel->setVisible(visible);
        if (visible) {
            panel->setGeometry(x, 0, widths.panel, h);
            x += widths.panel;
        }
    }
    m_list->setGeometry(x, 0, widths.list, h);
    x += widths.list;
    m_divider->setGeometry(x, 0, HomeLayout::dividerWidth, h);
    x += HomeLayout::dividerWidth;
    m_detail->setGeometry(x, 0, widths.detail, h);
}

} // namespace tarvik
