#pragma once

#include <Qt>

class QKeyEvent;

namespace tarvik {

// The keys the file list answers, apart from the widget so that the table of keys
// can be read (and checked) in one place.
namespace FileListKeys {

enum class Command {
    None,
    Up,
    Down,
    PageUp,
    PageDown,
    Home,
    End,
    Select,    // Space: the cursor's row alone; with Ctrl, in or out of the selection
    SelectAll, // Ctrl+A
    Open,      // Enter: opens the file, or goes into the folder
    GoUp,      // Backspace, Alt+Up
    Menu,      // the Menu key, Shift+F10
    Rename,    // F2
    Trash,     // Delete
    Copy,      // Ctrl+C
};

struct Action
{
    Command command = Command::None;
    bool control = false; // moves the cursor alone, or toggles
    bool shift = false;   // extends from the anchor
};

Action actionFor(int key, Qt::KeyboardModifiers modifiers);
Action actionFor(const QKeyEvent &event);

} // namespace FileListKeys

} // namespace tarvik
