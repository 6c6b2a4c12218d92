#pragma once

#include "models/file_item.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <utility>

class QMenu;

namespace tarvik {

// The context menu of one file row and its dialogs. It applies to the row that was
// clicked, never to the selection, and changes nothing itself: renames, moves to
// the Trash, rotations and copies go to the home screen's handlers.
class FileRowMenu : public QObject
{
    Q_OBJECT
public:
    struct Handlers
    {
        std::function<void(const FileItem &item, const QString &newName)> onRenameFile;
        std::function<void(const FileItem &item)> onDeleteFile;
        std::function<void(const FileItem &item, bool clockwise)> onRotateFile;
        std::function<void(const FileItem &item)> onCopyFile;
        // The selection when the row is part of it, else the row alone.
        std::function<void(const FileItem &item)> onShiftDates;
        std::function<void(const FileItem &item)> onRotateHalf;
    };

    // `view` is the list the rows live in: the menu and dialogs open over it, a
    // choice is acted on only while it still exists, and its accessible children
    // include the menu while it is open.
    FileRowMenu(Handlers handlers, QWidget *view);

    // Opens the menu at the pointer (global coordinates) and waits for a choice.
    void showContextMenu(const FileItem &item, const QPoint &globalPosition);

    // The entries for `item`, each action's data its value ("copy", "rename", ...).
    static QMenu *buildMenu(const FileItem &item, QWidget *parent);
    // Carries out one value of the menu.
    void perform(const FileItem &item, const QString &choice);

    void copyToClipboard(const FileItem &item);
    void showRenameDialog(const FileItem &item);
    void applyTitleCase(const FileItem &item);
    void confirmDelete(const FileItem &item);

    // The name split into what the user edits and its lower-case extension, the
    // base keeping the name's own case.
    static std::pair<QString, QString> splitName(const QString &name);
    // Only a space (U+0020) starts a word; runs of spaces are kept as they are.
    static QString toTitleCase(const QString &text);
    // The name title-cased after any date prefix, with its extension in lower case.
    static QString titleCaseName(const QString &name);

private:
    Handlers m_handlers;
    QPointer<QWidget> m_view;
};

} // namespace tarvik
