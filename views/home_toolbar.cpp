/*
 * Draws the bar of buttons, breadcrumb and status text, and turns presses into signals. Data comes
 * in through setState, which sets visibility, tooltips and text and has applyIcons choose the
 * icons; nothing here changes the state after a click, so a toggle looks different only once
 * setState is called again. The two panel flags are kept as members because changeEvent must
 * redraw the icons without a State at hand.
 */
#include "views/home_toolbar.h"

#include "views/folder_breadcrumb.h"
#include "views/toolbar_icons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

namespace tarvik {

HomeToolbar::HomeToolbar(QWidget *parent) : QWidget(parent)
{
    setAccessibleName(tr("Toolbar"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 12, 5);
    layout->setSpacing(4);

    m_up = addButton(tr("Go to parent folder"));
    m_open = addButton(tr("Open folder"));
    // Created without a tip: setState, which the constructor calls at its end, words it as Show or
    // Hide.
    m_buckets = addButton(QString());
    m_locations = addButton(QString());
    m_ai = addButton(tr("AI Image Analysis"));
    // Built between the other buttons and Refresh because Tab visits widgets in the order they are
    // created, which here matches the order on screen.
    m_breadcrumb = new FolderBreadcrumb(this);
    m_refresh = addButton(tr("Refresh"));
    m_status = new QLabel(this);
    // A palette role instead of a fixed colour, so the text follows a change of theme.
    m_status->setForegroundRole(QPalette::PlaceholderText);
    QFont small = m_status->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    m_status->setFont(small);
    // No fixed name: a screen reader hears the text itself ("12 items").
    m_status->setAccessibleDescription(tr("Status"));

    for (QToolButton *b : {m_up, m_open, m_buckets, m_locations, m_ai})
        layout->addWidget(b);
    layout->addSpacing(8);
    layout->addWidget(m_breadcrumb, 1);
    // Takes the room only while the breadcrumb is hidden (no folder yet), so the
    // buttons stay together at the left instead of spreading over the bar.
    layout->addSpacerItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addWidget(m_refresh);
    layout->addSpacing(6);
    layout->addWidget(m_status);

    connect(m_up, &QToolButton::clicked, this, &HomeToolbar::goUpClicked);
    connect(m_open, &QToolButton::clicked, this, &HomeToolbar::openClicked);
    connect(m_buckets, &QToolButton::clicked, this, &HomeToolbar::toggleBucketsClicked);
    connect(m_locations, &QToolButton::clicked, this, &HomeToolbar::toggleLocationBucketsClicked);
    connect(m_ai, &QToolButton::clicked, this, &HomeToolbar::aiClicked);
    connect(m_refresh, &QToolButton::clicked, this, &HomeToolbar::refreshClicked);
    connect(m_breadcrumb, &FolderBreadcrumb::navigateRequested, this,
            &HomeToolbar::navigateRequested);
    // Starts with no folder shown: the breadcrumb, Refresh, the status and the AI button are
    // hidden, and the icons get their first drawing.
    setState(State{});
}

QToolButton *HomeToolbar::addButton(const QString &tip)
{
    auto *button = new QToolButton(this);
    button->setAutoRaise(true);
    button->setIconSize(QSize(20, 20));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    // Reached with Tab; a click leaves the focus where it was (on the list).
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

// A single selected item is not mentioned; the count in brackets starts at two.
QString HomeToolbar::statusText(int itemCount, int selectedCount)
{
    const QString items = tr("%n items", nullptr, itemCount);
    if (selectedCount < 2)
        return items;
    return tr("%1  (%2 selected)").arg(items).arg(selectedCount);
}

void HomeToolbar::setState(const State &state)
{
    m_up->setEnabled(state.canGoUp);
    const QString bucketsTip = state.bucketsVisible ? tr("Hide date buckets")
                                                    : tr("Show date buckets");
    m_buckets->setToolTip(bucketsTip);
    m_buckets->setAccessibleName(bucketsTip);
    // Both flags must be stored before applyIcons, which reads them to choose between the filled
    // and the outline icons.
    m_bucketsVisible = state.bucketsVisible;
    m_locationBucketsVisible = state.locationBucketsVisible;
    applyIcons();
    const QString locationsTip = state.locationBucketsVisible
                                     ? tr("Hide location buckets")
                                     : tr("Show location buckets");
    m_locations->setToolTip(locationsTip);
    m_locations->setAccessibleName(locationsTip);
    m_ai->setVisible(state.aiOffered);
    m_ai->setEnabled(state.aiEnabled);
    m_breadcrumb->setVisible(state.folderShown);
    // While no folder is shown the breadcrumb is hidden and keeps its former crumbs.
    if (state.folderShown)
        m_breadcrumb->setCrumbs(state.crumbs);
    m_refresh->setVisible(state.folderShown);
    m_status->setVisible(state.folderShown);
    m_status->setText(state.status);
}

// The icons are made from the palette of the moment, so they have to be made again when it
// changes.
void HomeToolbar::applyIcons()
{
    const QPalette colours = palette();
    m_up->setIcon(ToolbarIcons::icon(ToolbarIcons::Up, colours));
    m_open->setIcon(ToolbarIcons::icon(ToolbarIcons::OpenFolder, colours));
    m_buckets->setIcon(ToolbarIcons::icon(
        m_bucketsVisible ? ToolbarIcons::CalendarFilled : ToolbarIcons::Calendar, colours));
    m_locations->setIcon(ToolbarIcons::icon(
        m_locationBucketsVisible ? ToolbarIcons::PinFilled : ToolbarIcons::Pin, colours));
    m_ai->setIcon(ToolbarIcons::icon(ToolbarIcons::Sparkles, colours));
    m_refresh->setIcon(ToolbarIcons::icon(ToolbarIcons::Refresh, colours));
}

void HomeToolbar::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // m_up is null until the constructor has added the first button; a palette change before that
    // has no icons to redraw, and setState draws them later.
    if (event->type() == QEvent::PaletteChange && m_up)
        applyIcons();
}

void HomeToolbar::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    // The last row of pixels is height() - 1. The bottom margin of 5, one more than the top, keeps
    // the contents clear of this line.
    painter.drawLine(0, height() - 1, width(), height() - 1);
}

} // namespace tarvik
