#include "screens/file_actions.h"

#include "screens/change_slot.h"
#include "screens/home_state.h"
#include "screens/user_prompts.h"

#include <QPointer>

namespace tarvik {

FileActions::FileActions(HomeState &state, UserPrompts &prompts, QObject *parent)
    : QObject(parent), m_state(state), m_prompts(prompts)
{
}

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
    const ChangeSlot::ClaimHandle claim = m_state.changeSlot().claim(tr("Rename"));
    if (!claim) {
        m_prompts.notify(m_state.changeSlot().busyText(), UserPrompts::Notice::FailureNoClose);
        co_return;
    }
    QCoro::Task<FileOperationResult> renaming = m_operations.rename(item, newName);
    const FileOperationResult result = co_await renaming;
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
    QCoro::Task<> relisting = m_state.relist();
    co_await relisting;
}

QCoro::Task<> FileActions::rotate(const FileItem &itemArgument, bool clockwise)
{
    const FileItem item = itemArgument;
    QPointer<FileActions> self(this);
    const ChangeSlot::ClaimHandle claim = m_state.changeSlot().claim(tr("Rotate"));
    if (!claim) {
        m_prompts.notify(m_state.changeSlot().busyText(), UserPrompts::Notice::FailureNoClose);
        co_return;
    }
    QCoro::Task<FileOperationResult> turning = m_operations.rotate(item, clockwise);
    const FileOperationResult result = co_await turning;
    if (!self)
        co_return;
    // A failure after the turned picture was written still names the file: it
    // changed, so the previews and the listing must follow.
    if (!report(result) && result.path.isEmpty())
        co_return;
    m_state.raisePreviewRevision(item.path()); // the screen drops every decoded picture of it
    const QStringList turned{item.path()};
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
