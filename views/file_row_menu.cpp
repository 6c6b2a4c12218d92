#include "views/file_row_menu.h"

#include "models/name_date_prefix.h"
#include "views/rename_file_dialog.h"
#include "views/row_menu_accessible.h"

#include <QAccessible>
#include <QIcon>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace tarvik {

namespace {

struct Entry
{
    const char *value;
    const char *label;
    const char *icon;
    bool imagesOnly;
};

constexpr Entry entries[] = {
    {"copy", QT_TRANSLATE_NOOP("tarvik::FileRowMenu", "Copy"), "edit-copy", false},
    {"rename", QT_TRANSLATE_NOOP("tarvik::FileRowMenu", "Rename"), "edit-rename", false},
    {"title_case", QT_TRANSLATE_NOOP("tarvik::FileRowMenu", "Title Case"), "format-text-capitalize",
     false},
    {"rotate_cw", QT_TRANSLATE_NOOP("tarvik::FileRowMenu", "Rotate Clockwise"), "object-rotate-right",
     true},
    {"rotate_ccw", QT_TRANSLATE_NOOP("tarvik::FileRowMenu", "Rotate Counter-Clockwise"),
     "object-rotate-left", true},
    {"rotate_180", QT_TRANSLATE_NOOP("tarvik::FileRowMenu", "Rotate 180°"), "object-rotate-right",
     true},
    {"shift_dates", QT_TRANSLATE_NOOP("tarvik::FileRowMenu", "Shift Dates…"), "appointment-new",
     false},
    {"delete", QT_TRANSLATE_NOOP("tarvik::FileRowMenu", "Move to Trash"), "user-trash", false},
};

} // namespace

FileRowMenu::FileRowMenu(Handlers handlers, QWidget *view)
    : QObject(view), m_handlers(std::move(handlers)), m_view(view)
{
    RowMenuAccessible::hostMenusOf(view);
}

QMenu *FileRowMenu::buildMenu(const FileItem &item, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setAccessibleName(tr("File actions"));
    for (const Entry &entry : entries) {
        if (entry.imagesOnly && !item.isImage())
            continue;
        const QString label = tr(entry.label);
        QAction *action = menu->addAction(QIcon::fromTheme(QLatin1String(entry.icon)), label);
        action->setData(QLatin1String(entry.value));
    }
    return menu;
}

// Each entry point that waits for the user takes its own copy of the item first:
// the list may be listed anew meanwhile, and the row the reference points into
// is then another file's or gone.
void FileRowMenu::showContextMenu(const FileItem &itemArgument, const QPoint &globalPosition)
{
    const FileItem item = itemArgument;
    if (!m_view)
        return;
    QPointer<FileRowMenu> self(this);
    QPointer<QMenu> menu = buildMenu(item, m_view);
    // A screen reader presses an entry by triggering its action, which leaves the
    // menu open and exec() without an answer: the entry is taken as a click's is.
    QString choice;
    connect(menu, &QMenu::triggered, menu, [&choice, menu](QAction *action) {
        choice = action->data().toString();
        menu->close();
    });
    // Tells screen readers that the list now holds the menu.
    QTimer::singleShot(0, menu, [menu] {
        QAccessibleEvent shown(menu, QAccessible::ObjectCreated);
        QAccessible::updateAccessibility(&shown);
    });
    QAction *chosen = menu->exec(globalPosition);
    if (!menu)
        return; // the list went away, and the menu with it
    if (chosen)
        choice = chosen->data().toString();
    delete menu.data();
    // The list may have been rebuilt while the menu was open (a refresh); then the
    // row the menu belonged to is gone and nothing is done.
    if (!self || !m_view || choice.isEmpty())
        return;
    perform(item, choice);
}

void FileRowMenu::perform(const FileItem &item, const QString &choice)
{
    if (choice == QLatin1String("copy"))
        copyToClipboard(item);
    else if (choice == QLatin1String("rename"))
        showRenameDialog(item);
    else if (choice == QLatin1String("title_case"))
        applyTitleCase(item);
    else if (choice == QLatin1String("rotate_cw") && m_handlers.onRotateFile)
        m_handlers.onRotateFile(item, true);
    else if (choice == QLatin1String("rotate_ccw") && m_handlers.onRotateFile)
        m_handlers.onRotateFile(item, false);
    else if (choice == QLatin1String("rotate_180") && m_handlers.onRotateHalf)
        m_handlers.onRotateHalf(item);
    else if (choice == QLatin1String("shift_dates") && m_handlers.onShiftDates)
        m_handlers.onShiftDates(item);
    else if (choice == QLatin1String("delete"))
        confirmDelete(item);
}

void FileRowMenu::copyToClipboard(const FileItem &item)
{
    if (m_handlers.onCopyFile)
        m_handlers.onCopyFile(item);
}

std::pair<QString, QString> FileRowMenu::splitName(const QString &name)
{
    const QString extension = FileItem::extensionOf(name);
    return {name.left(name.size() - extension.size()), extension};
}

void FileRowMenu::showRenameDialog(const FileItem &itemArgument)
{
    const FileItem item = itemArgument;
    const auto [base, extension] = splitName(item.name());
    QPointer<FileRowMenu> self(this);
    const std::optional<QString> text = RenameFileDialog::ask(base, extension, m_view);
    if (!self || !text || *text == base)
        return;
    if (m_handlers.onRenameFile)
        m_handlers.onRenameFile(item, *text + extension);
}

QString FileRowMenu::toTitleCase(const QString &text)
{
    QStringList words = text.split(QLatin1Char(' '));
    for (QString &word : words) {
        if (!word.isEmpty())
            word = word.left(1).toUpper() + word.mid(1).toLower();
    }
    return words.join(QLatin1Char(' '));
}

QString FileRowMenu::titleCaseName(const QString &name)
{
    const auto [base, extension] = splitName(name);
    if (const auto prefix = NameDatePrefix::of(base)) {
        return base.left(prefix->restStart()) + toTitleCase(prefix->restOf(base))
            + extension;
    }
    return toTitleCase(base) + extension;
}

void FileRowMenu::applyTitleCase(const FileItem &item)
{
    const QString newName = titleCaseName(item.name());
    if (newName != item.name() && m_handlers.onRenameFile)
        m_handlers.onRenameFile(item, newName);
}

void FileRowMenu::confirmDelete(const FileItem &itemArgument)
{
    const FileItem item = itemArgument;
    QPointer<FileRowMenu> self(this);
    // On the heap and watched: the list that owns it may go while the dialog is open.
    QPointer<QMessageBox> box = new QMessageBox(m_view);
    box->setWindowTitle(tr("Move to Trash"));
    box->setText(tr("Move \"%1\" to the Trash?").arg(item.name()));
    box->setAccessibleName(tr("Move to Trash"));
    QPushButton *cancel = box->addButton(tr("Cancel"), QMessageBox::RejectRole);
    cancel->setAccessibleName(tr("Cancel"));
    QPushButton *trash = box->addButton(tr("Move to Trash"), QMessageBox::AcceptRole);
    trash->setAccessibleName(tr("Move to Trash"));
    trash->setStyleSheet(QStringLiteral(
        "QPushButton { background-color: #d32f2f; color: white; border-radius: 4px;"
        " padding: 4px 12px; }"));
    // Enter and Escape both keep the file; only a deliberate press moves it.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    box->exec();
    if (!box)
        return;
    const bool confirmed = box->clickedButton() == trash;
    delete box.data();
    if (self && confirmed && m_handlers.onDeleteFile)
        m_handlers.onDeleteFile(item);
}

} // namespace tarvik
