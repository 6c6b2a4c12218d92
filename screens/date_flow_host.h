#pragma once

#include "models/file_item.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

// What the date flows take from the screen that runs them: its listing, its
// selection, its one notification bar, its reload and its selection setter. The
// home screen fills it in; tests fill it with a folder of their own.
struct DateFlowHost
{
    std::function<QList<FileItem>()> files;           // listed entries, in listing order
    std::function<QStringList()> selectedPaths;       // in selection order
    std::function<std::optional<QString>()> currentPath;
    std::function<void(const QString &text, int durationMs)> notify;
    std::function<QCoro::Task<>(QString path)> navigateTo; // re-lists; empties the selection
    std::function<void(const QStringList &paths)> select;
    QPointer<QWidget> dialogParent;                   // the window the dialogs belong to

    // Lists the shown folder again, if there is one, then selects `paths` unless
    // that is empty. `owner` holds this host: once it is gone nothing is touched.
    QCoro::Task<> relist(QPointer<QObject> owner, QStringList paths = {}) const;
};
