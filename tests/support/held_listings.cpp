/*
 * list() counts a start, sleeps until release() has named its path, then runs the real listing;
 * the guarded pointer skips the finished count if the object died meanwhile.
 */
#include "support/held_listings.h"

#include <QCoroSignal>
#include <QPointer>

QCoro::Task<FileService::Listing> HeldListings::list(QString path)
{
    QPointer<HeldListings> self(this);
    ++started[path];
    while (self && !m_released.contains(path))
        co_await qCoro(this, &HeldListings::released);
    QCoro::Task<FileService::Listing> listing = FileService().listDirectory(path);
    FileService::Listing result = co_await listing;
    if (self)
        ++finished[path];
    co_return result;
}

void HeldListings::release(const QString &path)
{
    m_released.insert(path);
    Q_EMIT released();
}
