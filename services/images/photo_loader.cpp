/*
 * Answers from m_done or starts one background decode per path, whose finished handler stores the
 * result, null or not, and emits photoReady so that the caller can ask again.
 */
#include "services/images/photo_loader.h"

#include "services/images/image_decoder.h"
#include "services/platform/worker_pool.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent>

namespace tarvik {

namespace {
constexpr int kKept = 8;
}

PhotoLoader::PhotoLoader(QSize box, QObject *parent) : QObject(parent), m_box(box) {}

QImage PhotoLoader::photo(const QString &path)
{
    const auto done = m_done.constFind(path);
    if (done != m_done.cend())
        return *done;
    if (m_loading.contains(path))
        return {};
    m_loading.insert(path);
    auto *watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, path] {
        watcher->deleteLater();
        m_loading.remove(path);
        // At eight entries the whole table is dropped, not just the oldest; a dropped photo is
        // decoded again when next asked for.
        if (m_done.size() >= kKept)
            m_done.clear();
        m_done.insert(path, watcher->result());
        Q_EMIT photoReady(path);
    });
    // The job works on copies only, so it never touches the loader.
    const QSize box = m_box;
    watcher->setFuture(QtConcurrent::run(&WorkerPool::bounded(1), [path, box] {
        return ImageDecoder::decode(path, box, ImageDecoder::Fit::Contain);
    }));
    return {};
}

} // namespace tarvik
