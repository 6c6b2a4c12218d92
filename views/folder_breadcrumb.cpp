/*
 * Shows a path as links in a strip that scrolls sideways, ending in the current folder as bold
 * text. The constructor builds the frame once, and each setCrumbs() empties and refills the row
 * inside it. A click only emits the crumb's path; the strip itself stays as it is until
 * setCrumbs() is called again.
 */
#include "views/folder_breadcrumb.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

namespace tarvik {

FolderBreadcrumb::FolderBreadcrumb(QWidget *parent) : QWidget(parent)
{
    setAccessibleName(tr("Folder path"));
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_scroll->setFocusPolicy(Qt::NoFocus); // Tab goes to the links, not to the strip
    m_row = new QWidget;
    m_layout = new QHBoxLayout(m_row);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(2);
    // The scroll area takes ownership of m_row here, which is why it was created without a parent.
    m_scroll->setWidget(m_row);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_scroll);
    setFixedHeight(30);
}

void FolderBreadcrumb::setCrumbs(const QList<QPair<QString, QString>> &crumbs)
{
    // A layout item does not own its widget, so both are deleted. The closing stretch has no
    // widget, and deleting null does nothing.
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.92);
    for (qsizetype i = 0; i < crumbs.size(); ++i) {
        const auto &[label, path] = crumbs[i];
        if (i > 0) {
            auto *chevron = new QLabel(QStringLiteral("›"), m_row);
            chevron->setForegroundRole(QPalette::PlaceholderText);
            chevron->setAccessibleName(QString());
            m_layout->addWidget(chevron);
        }
        // A single crumb gives only the bold label, with no link or chevron.
        if (i + 1 == crumbs.size()) {
            auto *current = new QLabel(label, m_row);
            QFont bold = small;
            bold.setBold(true);
            current->setFont(bold);
            current->setAccessibleName(label);
            m_layout->addWidget(current);
        } else {
            auto *link = new QToolButton(m_row);
            link->setText(label);
            link->setAutoRaise(true); // the rounded highlight under the pointer
            link->setCursor(Qt::PointingHandCursor);
            link->setFont(small);
            link->setForegroundRole(QPalette::Link);
            link->setStyleSheet(QStringLiteral("color: palette(link);"));
            link->setAccessibleName(label);
            link->setToolTip(path);
            // The path is captured by value, since the list of crumbs may be gone by the time of
            // the click.
            connect(link, &QToolButton::clicked, this,
                    [this, path] { Q_EMIT navigateRequested(path); });
            m_layout->addWidget(link);
        }
    }
    m_layout->addStretch(1);
    // Long paths keep the shown folder in view.
    QTimer::singleShot(0, m_scroll, [scroll = m_scroll] {
        // Runs from the event loop, because the maximum fits the new crumbs only after they are
        // laid out. With m_scroll as context, the call is dropped if the strip is destroyed first.
        scroll->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->maximum());
    });
}

} // namespace tarvik
