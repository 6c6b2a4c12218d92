/*
 * Asks the user for a folder in a coroutine that is suspended while the dialog is open. It gives
 * back a clean absolute path, or nothing when the dialog is cancelled or destroyed or the choice
 * is not a folder.
 */
#include "host/desktop/file_dialog_folder_picker.h"

#include <QApplication>
#include <QCoroSignal>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

namespace tarvik {

QCoro::Task<std::optional<QString>> FileDialogFolderPicker::pickFolder(const QString &title,
                                                                      const QString &startFolder)
{
    // Without a title the toolkit's own dialog reads "Find Directory".
    const QString shownTitle = title.isEmpty()
                                   ? QCoreApplication::translate("FileDialogFolderPicker",
                                                                 "Open Folder")
                                   : title;
    // The active window, if there is one, owns the dialog and may destroy it during the wait;
    // QPointer then turns null, which is checked before the dialog is used again.
    QPointer<QFileDialog> dialog =
        new QFileDialog(QApplication::activeWindow(), shownTitle, startFolder);
    // The dialog must outlive its closing, since the selection is read afterwards; deleteLater
    // disposes of it then.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // open(), not exec(): the rest of the program keeps running while it is shown.
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog)
        co_return std::nullopt;
    const QStringList chosen = dialog->selectedFiles();
    dialog->deleteLater();
    if (result != QDialog::Accepted || chosen.isEmpty())
        co_return std::nullopt;
    const QFileInfo folder(chosen.constFirst());
    if (!folder.isDir())
        co_return std::nullopt;
    co_return QDir::cleanPath(folder.absoluteFilePath());
}

} // namespace tarvik
