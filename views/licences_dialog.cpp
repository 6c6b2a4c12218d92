/*
 * Shows a fixed list of components and their licences in a modal window with a Close button. The
 * constructor fills a two-column tree from entries(), which is static and can be read without a
 * dialog.
 */
#include "views/licences_dialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tarvik {

LicencesDialog::LicencesDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr("Licences"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto *intro = new QLabel(tr("Tarvik and the libraries it is built on:"), this);
    layout->addWidget(intro);

    auto *list = new QTreeWidget(this);
    list->setColumnCount(2);
    list->setHeaderLabels({tr("Component"), tr("Licence")});
    // The list is flat, so no room is kept for expand arrows.
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    // The tree takes ownership of the items added to it.
    for (const Entry &entry : entries())
        list->addTopLevelItem(new QTreeWidgetItem({entry.component, entry.licence}));
    list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    layout->addWidget(list);

    auto *buttons = new QDialogButtonBox(this);
    // The reject role connects the button to reject(), the same way out as Escape.
    buttons->addButton(tr("Close"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(420, 320);
}

QList<LicencesDialog::Entry> LicencesDialog::entries()
{
    // qVersion() names the Qt library loaded at run time, which can be newer than the one compiled
    // against. A new dependency needs its own line here.
    return {
        {QStringLiteral("Tarvik"), QStringLiteral("GPL-3.0-or-later")},
        {QStringLiteral("Qt %1").arg(QString::fromLatin1(qVersion())), QStringLiteral("LGPL-3.0")},
        {QStringLiteral("QCoro"), QStringLiteral("MIT")},
        {QStringLiteral("exiv2"), QStringLiteral("GPL-2.0-or-later")},
        {QStringLiteral("libheif"), QStringLiteral("LGPL-3.0")},
        {QStringLiteral("Poppler"), QStringLiteral("GPL-2.0-or-later")},
        {QStringLiteral("QtKeychain"), QStringLiteral("BSD-3-Clause")},
        {QStringLiteral("nlohmann/json"), QStringLiteral("MIT")},
    };
}

} // namespace tarvik
