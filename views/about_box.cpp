/*
 * Builds a modal dialog with the application's window icon on the left and a column of name,
 * version, legal text and buttons beside it. One button opens a second dialog on top, the other
 * closes this one through the button box's rejected signal.
 */
#include "views/about_box.h"

#include "views/licences_dialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvik {

AboutBox::AboutBox(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr("About Tarvik"));
    setModal(true);

    auto *layout = new QHBoxLayout(this);
    auto *logo = new QLabel(this);
    logo->setPixmap(QApplication::windowIcon().pixmap(64, 64));
    logo->setAlignment(Qt::AlignTop);
    layout->addWidget(logo);

    auto *column = new QVBoxLayout;
    auto *name = new QLabel(QStringLiteral("Tarvik"), this);
    QFont nameFont = name->font();
    // Scales the label's own font, so the heading follows the desktop's font size: 10 points
    // become 16.
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.6);
    nameFont.setWeight(QFont::DemiBold);
    name->setFont(nameFont);
    column->addWidget(name);
    column->addWidget(new QLabel(tr("Version %1").arg(QStringLiteral(TARVIK_VERSION)), this));
    auto *legal = new QLabel(legalese(), this);
    legal->setTextFormat(Qt::PlainText);
    legal->setWordWrap(true);
    column->addSpacing(8);
    column->addWidget(legal);
    column->addStretch(1);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *licences = buttons->addButton(tr("View Licences"), QDialogButtonBox::ActionRole);
    QPushButton *close = buttons->addButton(tr("Close"), QDialogButtonBox::RejectRole);
    close->setDefault(true);
    connect(licences, &QPushButton::clicked, this, &AboutBox::showLicences);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    layout->addLayout(column, 1);
    setMinimumWidth(420);
}

QString AboutBox::legalese()
{
    return tr("© 2026 Brennow\n"
              "Free software under the GNU General Public License, version 3 or later.");
}

void AboutBox::showLicences()
{
    auto *dialog = new LicencesDialog(this);
    // open() returns at once, so the dialog lives on the heap and deletes itself when closed.
    // Without this each click would leave another one behind until the about box is destroyed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

} // namespace tarvik
