/*
 * Starts FileDialogFolderPicker::pickFolder, answers the modal dialog it opens as a user would,
 * and then waits for the result: the chosen path after accept, nothing after reject.
 */
#include "host/desktop/file_dialog_folder_picker.h"
#include "support/test_main.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>

namespace tarvik_tests::folder_picker_test {

using namespace tarvik;

namespace {

QFileDialog *openDialog()
{
    QFileDialog *dialog = nullptr;
    // Runs the event loop while polling, so a dialog that appears late is still found; when time
    // runs out the result is null.
    const bool open = QTest::qWaitFor([&] {
        dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        return dialog != nullptr;
    });
    return open ? dialog : nullptr;
}

} // namespace

class FolderPickerTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void choosingAFolderGivesItsPath()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("2011 - Ålesund, trip"));
        QVERIFY(QDir().mkpath(folder));
        FileDialogFolderPicker picker;
        QCoro::Task<std::optional<QString>> picking = picker.pickFolder({}, dir.path());
        // The dialog must be answered before the task is waited for, or the wait would have
        // nothing to end it.
        QFileDialog *dialog = openDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->fileMode(), QFileDialog::Directory);
        dialog->selectFile(folder);
        // accept() is protected in QFileDialog but public in QDialog, hence the cast.
        static_cast<QDialog *>(dialog)->accept(); // what the Choose button does
        QCOMPARE(QCoro::waitFor(std::move(picking)), std::optional<QString>(folder));
    }

    void cancellingGivesNothing()
    {
        FileDialogFolderPicker picker;
        QCoro::Task<std::optional<QString>> picking = picker.pickFolder();
        QFileDialog *dialog = openDialog();
        QVERIFY(dialog);
        dialog->reject();
        QCOMPARE(QCoro::waitFor(std::move(picking)), std::nullopt);
    }
};

} // namespace tarvik_tests::folder_picker_test

TARVIK_TEST_MAIN(tarvik_tests::folder_picker_test::FolderPickerTest)
#include "folder_picker_test.moc"
