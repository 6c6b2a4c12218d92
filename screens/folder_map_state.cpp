/*
 * Gathers the listed images that carry a GPS position and offers them as pins in listing order. A
 * change of the files or of a preview revision starts a reading on a worker pool; its result
 * replaces the pins, and changed() tells the view. No selection is stored here: choosing a pin
 * writes it to HomeState, and the selected pin is looked up from there.
 */
#include "screens/folder_map_state.h"

#include "screens/home_state.h"
#include "services/metadata/exif_service.h"
#include "services/platform/worker_pool.h"

#include <QFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace tarvik {

namespace {

using Found = QList<std::pair<QString, GpsLocation>>;

Found readPositions(const QStringList &paths)
{
    Found found;
    for (const QString &path : paths)
        if (const std::optional<GpsLocation> position = ExifService::readGpsLocationNow(path);
            position && position->isOnGlobe())
            found.append({path, *position});
    return found;
}

QThreadPool &readPool()
{
    static QThreadPool &pool = WorkerPool::bounded(1);
    return pool;
}

} // namespace

FolderMapState::FolderMapState(HomeState &state, QObject *parent)
    : QObject(parent), m_state(state)
{
    connect(&m_state, &HomeState::filesChanged, this, [this] { refresh(); });
    connect(&m_state, &HomeState::previewRevisionChanged, this, [this] { refresh(); });
    connect(&m_state, &HomeState::selectionChanged, this, &FolderMapState::changed);
}

QCoro::Task<> FolderMapState::refresh()
{
    QPointer<FolderMapState> self(this);
    // Numbers this reading before the wait. If two changes come quickly, the first reading returns
    // with 1 while m_generation is 2, so it leaves the pins and the loading flag to the second.
    const quint64 generation = ++m_generation;
    QStringList paths;
    for (const FileItem &file : m_state.files())
        if (!file.isDirectory() && file.isImage())
            paths.append(file.path());
    m_loading = true;
    Q_EMIT changed();
    QFuture<Found> reading = QtConcurrent::run(&readPool(), &readPositions, paths);
    const Found found = co_await reading;
    // The pointer is tested first, because m_generation can't be read once the object is gone.
    if (!self || generation != m_generation)
        co_return;
    m_pins.clear();
    for (const auto &[path, position] : found)
        m_pins.append(Pin{path, position});
    m_loading = false;
    Q_EMIT changed();
}

void FolderMapState::selectPin(int index)
{
    if (index >= 0 && index < m_pins.size())
        m_state.setSelectedPaths({m_pins[index].path});
}

int FolderMapState::selectedPin() const
{
    const QStringList &selected = m_state.selectedPaths();
    if (selected.isEmpty())
        return -1;
    for (qsizetype i = 0; i < m_pins.size(); ++i)
        if (m_pins[i].path == selected.front())
            return int(i);
    return -1;
}

} // namespace tarvik
