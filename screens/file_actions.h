#pragma once

#include "models/file_item.h"
#include "services/actions/file_operations.h"

#include <QCoroTask>
#include <QObject>

namespace tarvik {

class HomeState;
class UserPrompts;

// The file list's and the row menu's file actions on the home screen: the file
// operation runs, a failure becomes one notification, and a change lists the
// folder again with the changed files selected.
class FileActions : public QObject
{
    Q_OBJECT
public:
    FileActions(HomeState &state, UserPrompts &prompts, QObject *parent = nullptr);

    // Each is started without waiting by its caller. The coroutines copy their
    // reference arguments before the first suspension.
    QCoro::Task<> rename(const FileItem &item, const QString &newName);
    QCoro::Task<> moveToTrash(const FileItem &item);
    // Turns `item`, and with it the other selected pictures when it is among
    // them. Pictures that would be encoded again are named to the user first,
    // who may have their orientation tag set instead.
    QCoro::Task<> rotate(const FileItem &item, JpegRotation::Turn turn);
    // The selected pictures (the Edit menu's entries).
    QCoro::Task<> rotateSelection(JpegRotation::Turn turn);
    // A folder is shown; a file opens in its default application.
    void open(const FileItem &item);
    // Like a file manager's Copy; nothing is shown either way.
    void copyToClipboard(const FileItem &item);

private:
    // False when the operation did not change anything, after telling why.
    bool report(const FileOperationResult &result);
    QCoro::Task<> rotateFiles(QList<FileItem> items, JpegRotation::Turn turn);

    HomeState &m_state;
    UserPrompts &m_prompts;
    FileOperations m_operations;
};

} // namespace tarvik
