/*
 * Translates a key and its modifiers into a command with Ctrl and Shift flags, or into a default
 * Action, whose command is None. Movement keys are matched first because they accept Ctrl and
 * Shift; the tests after them narrow the modifiers step by step, until the last switch sees bare
 * keys.
 */
#include "views/file_list_keys.h"

#include <QKeyEvent>

namespace tarvik {

namespace FileListKeys {

Action actionFor(int key, Qt::KeyboardModifiers modifiers)
{
    // The keypad's flag says where a key sits, not what it means.
    modifiers &= ~Qt::KeypadModifier;
    const bool control = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool alt = modifiers & Qt::AltModifier;
    const bool meta = modifiers & Qt::MetaModifier;
    if (meta)
        return {};
    // Alt cancels a movement; otherwise the flags travel along, so Ctrl+Shift+End gives {End,
    // true, true}.
    const auto moving = [&](Command command) {
        return alt ? Action{} : Action{command, control, shift};
    };
    switch (key) {
    case Qt::Key_Up:
        if (alt)
            return control || shift ? Action{} : Action{Command::GoUp};
        return moving(Command::Up);
    case Qt::Key_Down: return moving(Command::Down);
    case Qt::Key_PageUp: return moving(Command::PageUp);
    case Qt::Key_PageDown: return moving(Command::PageDown);
    case Qt::Key_Home: return moving(Command::Home);
    case Qt::Key_End: return moving(Command::End);
    default: break;
    }
    if (alt)
        return {};
    // The comparisons from here on are exact, so the keypad flag has to be gone by now: the
    // keypad's Enter would otherwise never reach Open. Shift+Space matches neither value and ends
    // up as None.
    if (modifiers == Qt::NoModifier || modifiers == Qt::ControlModifier) {
        if (key == Qt::Key_Space)
            return {Command::Select, control};
    }
    if (modifiers == Qt::ControlModifier) {
        if (key == Qt::Key_A)
            return {Command::SelectAll};
        if (key == Qt::Key_C)
            return {Command::Copy};
        return {};
    }
    if (modifiers == Qt::ShiftModifier)
        return key == Qt::Key_F10 ? Action{Command::Menu} : Action{};
    if (modifiers != Qt::NoModifier)
        return {};
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return {Command::Open};
    case Qt::Key_Backspace: return {Command::GoUp};
    case Qt::Key_Menu: return {Command::Menu};
    case Qt::Key_F2: return {Command::Rename};
    case Qt::Key_Delete: return {Command::Trash};
    default: return {};
    }
}

Action actionFor(const QKeyEvent &event)
{
    return actionFor(event.key(), event.modifiers());
}

} // namespace FileListKeys

} // namespace tarvik
