/*
 * Runs file operations for the home screen and brings the list up to date after them. rename,
 * moveToTrash and rotateFiles first claim the shared change slot and give up with its busy text
 * when it is taken, then await the operation, report the outcome and have HomeState list the
 * folder again. These three watch this through a QPointer and stop if it is destroyed while an
 * operation runs. Both public rotation entries only gather the pictures and meet in rotateFiles,
 * while opening and copying run directly.
 */
#include "screens/file_actions.h"

#include "screens/change_slot.h"
#include "screens/home_state.h"
#include "screens/user_prompts.h"
#include "services/images/image_rotator.h"

#include <QFileInfo>
#include <QPointer>

namespace tarvik {

FileActions::FileActions(HomeState &state, UserPrompts &prompts, QObject *parent)
    : QObject(parent), m_state(state), m_prompts(prompts)
{
}

// True lets the caller go on to list the folder again. Unchanged is silent, as there is nothing to
// list or explain; refusals and failures show the operation's message.
bool FileActions::report(const FileOperationResult &result)
{
    using Status = FileOperationResult::Status;
    switch (result.status) {
    case Status::Done:
        return true;
    case Status::Unchanged:
        return false;
    case Status::NotDecodable:
        m_prompts.notify(result.message, UserPrompts::Notice::FailureNoClose);
        return false;
    case Status::Refused:
    case Status::Failed:
        m_prompts.notify(result.message, UserPrompts::Notice::Failure);
        return false;
    }
    return false;
}

QCoro::Task<> FileActions::rename(const FileItem &itemArgument, const QString &nameArgument)
{
    const FileItem item = itemArgument;
    const QString newName = nameArgument;
    QPointer<FileActions> self(this);
    // The handle is a local of the coroutine, so the claim is kept through the operation and the
    // new listing, and not just up to the first await.
    const ChangeSlot::ClaimHandle claim = m_state.changeSlot().claim(tr("Rename"));
    if (!claim) {
        m_prompts.notify(m_state.changeSlot().busyText(), UserPrompts::Notice::FailureNoClose);
        co_return;
    }
    QCoro::Task<FileOperationResult> renaming = m_operations.rename(item, newName);
    const FileOperationResult result = co_await renaming;
    // self is tested first, because report uses m_prompts, a member.
    if (!self || !report(result))
        co_return;
    // The file stays selected under its new name.
    const QStringList renamed{result.path};
    QCoro::Task<> relisting = m_state.relist(renamed);
    co_await relisting;
}

QCoro::Task<> FileActions::moveToTrash(const FileItem &itemArgument)
{
    const FileItem item = itemArgument;
    QPointer<FileActions> self(this);
    const ChangeSlot::ClaimHandle claim = m_state.changeSlot().claim(tr("Move to Trash"));
    if (!claim) {
        m_prompts.notify(m_state.changeSlot().busyText(), UserPrompts::Notice::FailureNoClose);
        co_return;
    }
    QCoro::Task<FileOperationResult> moving = m_operations.moveToTrash(item);
    const FileOperationResult result = co_await moving;
    if (!self || !report(result))
        co_return;
    // The file has left the folder, so no path is given to select.
    QCoro::Task<> relisting = m_state.relist();
    co_await relisting;
}

QCoro::Task<> FileActions::rotate(const FileItem &itemArgument, JpegRotation::Turn turn)
{
    const FileItem item = itemArgument;
    const QStringList selected = m_state.selectedPaths();
    QList<FileItem> items;
    // A picture outside the selection is turned alone: with a.jpg and b.jpg selected, turning
    // c.jpg gathers nothing here and the fallback below takes c.jpg only.
    if (selected.contains(item.path())) {
        for (const FileItem &file : m_state.files()) {
            if (file.isImage() && selected.contains(file.path()))
                items << file;
        }
    }
    if (items.isEmpty())
        items << item;
    QCoro::Task<> turning = rotateFiles(items, turn);
    co_await turning;
}

QCoro::Task<> FileActions::rotateSelection(JpegRotation::Turn turn)
{
    const QStringList selected = m_state.selectedPaths();
    QList<FileItem> items;
    for (const FileItem &file : m_state.files()) {
        if (file.isImage() && selected.contains(file.path()))
            items << file;
    }
    if (items.isEmpty())
        co_return;
    QCoro::Task<> turning = rotateFiles(items, turn);
    co_await turning;
}

QCoro::Task<> FileActions::rotateFiles(QList<FileItem> items, JpegRotation::Turn turn)
{
    QPointer<FileActions> self(this);
    const ChangeSlot::ClaimHandle claim = m_state.changeSlot().claim(tr("Rotate"));
    if (!claim) {
        m_prompts.notify(m_state.changeSlot().busyText(), UserPrompts::Notice::FailureNoClose);
        co_return;
    }
    // The user hears of a loss of quality before anything is written.
    QStringList paths;
    for (const FileItem &item : std::as_const(items))
        paths << item.path();
    QCoro::Task<QStringList> checking = ImageRotator::losingQuality(paths, turn);
    const QStringList lossy = co_await checking;
    if (!self)
        co_return;
    // The starting value stands when no picture would lose quality; tagOnly is then false for each
    // of them, and the operation runs as a plain turn.
    UserPrompts::LossyTurn choice = UserPrompts::LossyTurn::EncodeAgain;
    if (!lossy.isEmpty()) {
        QStringList names;
        for (const QString &path : lossy)
            names << QFileInfo(path).fileName();
        QCoro::Task<UserPrompts::LossyTurn> asking = m_prompts.chooseLossyTurn(names);
        choice = co_await asking;
        if (!self || choice == UserPrompts::LossyTurn::Cancel)
            co_return;
    }

    QStringList turned;
    QString lastFailure;
    int failures = 0;
    // The files are turned one after another, and a failure does not stop the rest.
    for (const FileItem &item : std::as_const(items)) {
        // The tag is used for the lossy pictures alone: if only b.jpg of a.jpg and b.jpg loses
        // quality, a.jpg is still turned as usual.
        const bool tagOnly =
            choice == UserPrompts::LossyTurn::OrientationTag && lossy.contains(item.path());
        QCoro::Task<FileOperationResult> turning = m_operations.rotate(item, turn, tagOnly);
        const FileOperationResult result = co_await turning;
        if (!self)
            co_return;
        // A single picture gets its own message from report; in a batch one notice follows the
        // loop, so ten failures do not show ten messages.
        if (items.size() == 1) {
            report(result);
        } else if (result.status != FileOperationResult::Status::Done) {
            ++failures;
            lastFailure = result.message;
        }
        // A failure after the turned picture was written still names the file: it
        // changed, so the previews and the listing must follow.
        if (result.status == FileOperationResult::Status::Done || !result.path.isEmpty()) {
            m_state.raisePreviewRevision(item.path()); // the screen drops every decoded picture of it
            turned << item.path();
        }
    }
    if (failures > 0) {
        // The failure text goes in last, so a percent sign in it cannot be taken for a
        // placeholder. Two failures out of five give "2 of 5 pictures not turned".
        m_prompts.notify(tr("%n of %1 pictures not turned; the last: %2", nullptr, failures)
                             .arg(items.size())
                             .arg(lastFailure),
                         UserPrompts::Notice::Failure);
    }
    // With no picture changed, the listing and the selection stay as they are.
    if (turned.isEmpty())
        co_return;
    QCoro::Task<> relisting = m_state.relist(turned);
    co_await relisting;
}

void FileActions::open(const FileItem &item)
{
    if (item.isDirectory())
        m_state.navigateTo(item.path());
    else
        m_operations.open(item);
}

void FileActions::copyToClipboard(const FileItem &item)
{
    m_operations.copyToClipboard(item);
}

} // namespace tarvik
