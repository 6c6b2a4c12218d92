#pragma once

#include <QThreadPool>

namespace tarvik {

// The services' own thread pools, each bounded so that one kind of work (decoding,
// EXIF, folder scans) cannot crowd out the others or pile up in memory.
class WorkerPool
{
public:
    // A new pool of at most `maxThreads` threads. It is never destroyed: work may
    // still be queued on it while the program shuts down.
    static QThreadPool &bounded(int maxThreads);
};

} // namespace tarvik
