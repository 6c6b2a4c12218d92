/*
 * Puts questions to the user in windows over m_dialogParent and hands the answers back through
 * coroutines. Some questions go to an asker function instead, when one is set; otherwise a dialog
 * opens and the coroutine waits in DialogAnswer::ask. Dialogs delete themselves on close where a
 * bool is enough; where the result is read from the dialog afterwards, the coroutine deletes it.
 * Messages go to the notification bar, and the progress functions all end in
 * BatchProgressWindow::open.
 */
#include "screens/dialog_prompts.h"

#include "screens/batch_progress_window.h"
#include "screens/geotag_state.h"
#include "services/images/map_tile_service.h"
#include "services/operations/file_date_copy_service.h"
#include "views/date_assignment_confirm_dialog.h"
#include "views/date_shift_dialog.h"
#include "views/dialog_answer.h"
#include "views/file_date_copy_confirm_dialog.h"
#include "views/geotag_dialog.h"
#include "views/location_assignment_confirm_dialog.h"
#include "views/notification_bar.h"
#include "views/track_map_view.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>

namespace tarvik {

DialogPrompts::DialogPrompts(QWidget *dialogParent, NotificationBar *bar)
    : m_dialogParent(dialogParent), m_bar(bar)
{
}

// Only a batch summary gets batchMs; every other notice gets singleFailureMs.
int DialogPrompts::durationMs(Notice notice)
{
    return notice == Notice::BatchSummary ? NotificationBar::batchMs
                                          : NotificationBar::singleFailureMs;
}

void DialogPrompts::notify(const QString &text, Notice notice)
{
    // The bar may have been null from the start or deleted since; the text is then dropped. The
    // last argument is false for FailureNoClose alone.
    if (m_bar)
        m_bar->showMessage(text, durationMs(notice), notice != Notice::FailureNoClose);
}

// No coroutine here touches `this` after its await: the screen may be gone by then.
QCoro::Task<bool> DialogPrompts::confirmDateAssignment(const QList<DateSyncPreview> &previews)
{
    // The zone chosen in the dialog is dropped here: it is written into this local, which lives in
    // the coroutine's frame until the answer is in.
    ZoneChoice zone;
    QCoro::Task<bool> asking = confirmDateAssignment(previews, zone);
    const bool accepted = co_await asking;
    co_return accepted;
}

// The zone is taken when the dialog is accepted; the caller's `zone` outlives the
// dialog, as the caller waits for it.
QCoro::Task<bool> DialogPrompts::confirmDateAssignment(const QList<DateSyncPreview> &previews,
                                                       ZoneChoice &zone)
{
    // An asker sees the previews only, so zone keeps the value the caller put in.
    if (m_dateAsker) {
        QCoro::Task<bool> asked = m_dateAsker(previews);
        const bool answer = co_await asked;
        co_return answer;
    }
    QPointer<DateAssignmentConfirmDialog> dialog =
        new DateAssignmentConfirmDialog(previews, m_dialogParent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog deletes itself on close, so its zone has to be copied during accepted() and not
    // after the await. On a refusal the signal does not come and the caller's zone is unchanged.
    QObject::connect(dialog, &QDialog::accepted, dialog,
                     [&zone, dialog] { zone = dialog->zone(); });
    const bool accepted = co_await DialogAnswer::ask(dialog);
    co_return accepted;
}

QCoro::Task<bool> DialogPrompts::confirmFileDateCopy(const FileDateCopyPlan &plan)
{
    ZoneChoice zone;
    QCoro::Task<bool> asking = confirmFileDateCopy(plan, zone);
    const bool accepted = co_await asking;
    co_return accepted;
}

QCoro::Task<bool> DialogPrompts::confirmFileDateCopy(const FileDateCopyPlan &plan,
                                                     ZoneChoice &zone)
{
    if (m_copyAsker) {
        QCoro::Task<bool> asked = m_copyAsker(plan);
        const bool answer = co_await asked;
        co_return answer;
    }
    QPointer<FileDateCopyConfirmDialog> dialog = new FileDateCopyConfirmDialog(
        plan, FileDateCopyService::formatOffset(plan.offsetSeconds()), m_dialogParent);
    dialog->setChanges(FileDateCopyService::changes(plan));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::accepted, dialog,
                     [&zone, dialog] { zone = dialog->zone(); });
    const bool accepted = co_await DialogAnswer::ask(dialog);
    co_return accepted;
}

QCoro::Task<bool> DialogPrompts::confirmLocationAssignment(
    const LocationBucket &bucket, const QList<LocationSyncPreview> &previews)
{
    if (m_locationAsker) {
        QCoro::Task<bool> asked = m_locationAsker(bucket, previews);
        const bool answer = co_await asked;
        co_return answer;
    }
    QPointer<LocationAssignmentConfirmDialog> dialog =
        new LocationAssignmentConfirmDialog(bucket, previews, m_dialogParent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const bool accepted = co_await DialogAnswer::ask(dialog);
    co_return accepted;
}

// The choices come back through state, and the bool says only whether to go ahead. The caller must
// therefore keep state alive until the answer, and read the offset and zone from it afterwards.
QCoro::Task<bool> DialogPrompts::confirmDateShift(DateShiftState &state)
{
    QPointer<DateShiftDialog> dialog = new DateShiftDialog(state, m_dialogParent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const bool accepted = co_await DialogAnswer::ask(dialog);
    co_return accepted;
}

// Without an asker, closing the box, pressing Cancel and losing the box during the wait all come
// out as LossyTurn::Cancel, so only a press of one of the two turning buttons lets a rotation go
// on.
QCoro::Task<UserPrompts::LossyTurn> DialogPrompts::chooseLossyTurn(const QStringList &names)
{
    if (m_lossyTurnAsker) {
        QCoro::Task<LossyTurn> asked = m_lossyTurnAsker(names);
        const LossyTurn answer = co_await asked;
        co_return answer;
    }
    constexpr qsizetype listed = 5;
    // With 8 names the first 5 are listed, followed by "and 3 more"; with 5 or fewer, mid()
    // returns them all and no line is added.
    QString list = QStringList(names.mid(0, listed)).join(QStringLiteral("\n"));
    if (names.size() > listed)
        list += QStringLiteral("\n") + DialogPrompts::tr("and %n more", nullptr, int(names.size() - listed));
    QPointer<QMessageBox> box = new QMessageBox(
        QMessageBox::Question, DialogPrompts::tr("Rotate"),
        DialogPrompts::tr("%n picture(s) cannot be turned without encoding them again, which "
                          "loses a little of their quality:", nullptr, int(names.size())),
        QMessageBox::Cancel, m_dialogParent);
    box->setInformativeText(list + QStringLiteral("\n\n")
                            + DialogPrompts::tr("Setting their orientation tag instead turns "
                                                "them without any loss, for every program "
                                                "that reads the tag."));
    QPushButton *tag = box->addButton(DialogPrompts::tr("Set Orientation Tag"),
                                      QMessageBox::AcceptRole);
    QPushButton *encode = box->addButton(DialogPrompts::tr("Encode Again"),
                                         QMessageBox::DestructiveRole);
    // The default button is the one that keeps the quality, so pressing Enter does not encode
    // anything again.
    box->setDefaultButton(tag);
    // No WA_DeleteOnClose here: clickedButton() is read after the await, so the box must still
    // exist then.
    co_await DialogAnswer::ask(box);
    if (!box)
        co_return LossyTurn::Cancel;
    const QAbstractButton *clicked = box->clickedButton();
    // Deletion waits for the event loop, and the comparisons below use the button addresses only.
    box->deleteLater();
    if (clicked == tag)
        co_return LossyTurn::OrientationTag;
    if (clicked == encode)
        co_return LossyTurn::EncodeAgain;
    co_return LossyTurn::Cancel;
}

QCoro::Task<QStringList> DialogPrompts::chooseTrackFiles()
{
    QPointer<QFileDialog> dialog = new QFileDialog(
        m_dialogParent, DialogPrompts::tr("Choose Track Logs"), QString(),
        DialogPrompts::tr("Track logs (*.gpx *.kml *.nmea *.nma *.log *.txt *.json);;"
                          "All files (*)"));
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // Opened, not run in a loop of its own: the menu item's action (a click, or a
    // screen reader's press, which waits for the item's answer) returns at once.
    const bool accepted = co_await DialogAnswer::ask(dialog);
    // The parent window takes its child dialogs with it when destroyed, so the dialog can be gone
    // by the time the await has finished.
    if (!dialog)
        co_return QStringList();
    const QStringList chosen = accepted ? dialog->selectedFiles() : QStringList();
    dialog->deleteLater();
    co_return chosen;
}

QCoro::Task<bool> DialogPrompts::confirmGeotag(GeotagState &state)
{
    QPointer<GeotagDialog> dialog = new GeotagDialog(state, m_dialogParent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog's own tile service: its map shows places the screen's does not.
    auto *tiles = new MapTileService(dialog);
    TrackMapView *map = dialog->map();
    // A request from the map goes to the service, and the finished tile comes back to the map. The
    // service is a child of the dialog, so it and both connections end with the dialog.
    QObject::connect(map, &TrackMapView::tilesNeeded, tiles, &MapTileService::request);
    QObject::connect(tiles, &MapTileService::tileReady, map, &TrackMapView::setTile);
    const bool accepted = co_await DialogAnswer::ask(dialog);
    co_return accepted;
}

std::unique_ptr<BatchProgress> DialogPrompts::geotagProgress(int files)
{
    return progress(DialogPrompts::tr("Placing %n file(s) from the track…", nullptr, files),
                    files);
}

std::unique_ptr<BatchProgress> DialogPrompts::progress(const QString &label, int files)
{
    return BatchProgressWindow::open(label, files, m_dialogParent);
}

std::unique_ptr<BatchProgress> DialogPrompts::dateProgress(const DateBucket &bucket, int files)
{
    // The two-argument arg() fills %1 and %2 in one pass, so a "%2" inside the bucket's label is
    // not replaced by the file count.
    return progress(DialogPrompts::tr("Applying %1 to %2…")
                        .arg(bucket.label(), DateAssignmentConfirmDialog::fileCount(files)),
                    files);
}

std::unique_ptr<BatchProgress> DialogPrompts::exifProgress(int files)
{
    return progress(DialogPrompts::tr("Applying EXIF dates to %1…")
                        .arg(DateAssignmentConfirmDialog::fileCount(files)),
                    files);
}

} // namespace tarvik
