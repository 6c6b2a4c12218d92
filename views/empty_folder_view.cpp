/*
 * Builds a centred column of a grey folder icon, a prompt and a button, and passes the button's
 * click on as openClicked; what opening means is up to whoever listens.
 */
#include "views/empty_folder_view.h"

#include "views/row_icons.h"
#include "views/toolbar_icons.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvik {

EmptyFolderView::EmptyFolderView(QWidget *parent) : QWidget(parent)
{
    auto *icon = new QLabel(this);
    QPixmap folder(96, 96);
    folder.fill(Qt::transparent);
    {
        QPainter p(&folder);
        RowIcons::paint(&p, folder.rect(), RowIcons::Folder);
    }
    // Grey rather than the rows' blue-grey.
    QPixmap grey(folder.size());
    grey.fill(Qt::transparent);
    {
        QPainter p(&grey);
        p.drawPixmap(0, 0, folder);
        // SourceIn keeps the alpha of what is already drawn and takes the colour from the fill, so
        // the grey lands only on the folder's shape. With the default mode the whole 96 by 96
        // square would turn grey.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(grey.rect(), QColor(0xBD, 0xBD, 0xBD));
    }
    icon->setPixmap(grey);
    icon->setAlignment(Qt::AlignCenter);
    auto *text = new QLabel(tr("Open a folder to get started"), this);
    text->setAlignment(Qt::AlignCenter);
    m_open = new QPushButton(ToolbarIcons::icon(ToolbarIcons::OpenFolder, palette()),
                             tr("Open Folder"), this);
    m_open->setAccessibleName(tr("Open Folder"));
    m_open->setDefault(true);
    m_open->setFocusPolicy(Qt::TabFocus);

    // The equal stretches above and below keep the group in the middle at any height.
    auto *layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addWidget(icon);
    layout->addSpacing(8);
    layout->addWidget(text);
    layout->addSpacing(12);
    layout->addWidget(m_open, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    connect(m_open, &QPushButton::clicked, this, &EmptyFolderView::openClicked);
}

} // namespace tarvik
