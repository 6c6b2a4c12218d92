/*
 * Asks for a new base name in a modal dialog and hands back the trimmed text. ask() is the whole
 * round trip: it builds the dialog, runs it, reads the field and deletes the dialog. The extension
 * is only displayed, so the returned text leaves it out.
 */
#include "views/rename_file_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvik {

RenameFileDialog::RenameFileDialog(const QString &baseName, const QString &extension,
                                   QWidget *parent)
    : QDialog(parent), m_field(new QLineEdit(baseName, this))
{
    setWindowTitle(tr("Rename File"));
    setModal(true);

    auto *label = new QLabel(tr("New name"), this);
    label->setBuddy(m_field);
    m_field->setMinimumWidth(450);
    m_field->setAccessibleName(tr("New name"));
    // Typing replaces the whole old name.
    m_field->selectAll();

    auto *suffix = new QLabel(extension, this);
    suffix->setAccessibleDescription(tr("Extension")); // its name is the extension itself
    suffix->setVisible(!extension.isEmpty());

    auto *fieldRow = new QHBoxLayout;
    fieldRow->addWidget(m_field, 1);
    fieldRow->addWidget(suffix);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *cancel = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setAccessibleName(tr("Cancel"));
    m_renameButton = buttons->addButton(tr("Rename"), QDialogButtonBox::AcceptRole);
    m_renameButton->setAccessibleName(tr("Rename"));
    m_renameButton->setDefault(true);
    // accept() is virtual, so this reaches the override below and its check for a blank name.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addLayout(fieldRow);
    layout->addWidget(buttons);
    m_field->setFocus();
}

QString RenameFileDialog::newBaseName() const
{
    return m_field->text().trimmed();
}

void RenameFileDialog::accept()
{
    // A blank name keeps the dialog open rather than asking for a nameless file.
    if (newBaseName().isEmpty())
        return;
    QDialog::accept();
}

std::optional<QString> RenameFileDialog::ask(const QString &baseName, const QString &extension,
                                             QWidget *parent)
{
    // On the heap and watched: the parent may go while the dialog is open.
    QPointer<RenameFileDialog> dialog = new RenameFileDialog(baseName, extension, parent);
    // Runs a nested event loop, in which the parent can be destroyed and take this child dialog
    // with it; the pointer is then null and the result counts as a cancel.
    const int result = dialog->exec();
    if (!dialog)
        return std::nullopt;
    // Read before the delete, because the field belongs to the dialog.
    const QString text = dialog->newBaseName();
    delete dialog.data();
    if (result != QDialog::Accepted)
        return std::nullopt;
    return text;
}

} // namespace tarvik
