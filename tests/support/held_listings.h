#pragma once

#include "services/operations/file_service.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

using namespace tarvik;

// Folder listings that finish when the test says: each waits until its folder is
// let go, then lists it for real. A lister for HomeState::setLister.
class HeldListings : public QObject
{
    Q_OBJECT
public:
    QCoro::Task<FileService::Listing> list(QString path);
    void release(const QString &path);
    void hold(const QString &path) { m_released.remove(path); }

    QHash<QString, int> started;
    QHash<QString, int> finished;

Q_SIGNALS:
    // Public, unlike QTimer::timeout and other private signals, which a coroutine
    // must not await: their last argument is a reference that binds to nothing.
    void released();

private:
    QSet<QString> m_released;
};
