/*
 * Sets exiv2 up once per process and counts its warnings per thread. The log handler is shared by
 * all threads, but the counter it raises belongs to the thread that logs.
 */
#include "services/metadata/exiv2_runtime.h"

#include <exiv2/exiv2.hpp>

#include <mutex>

namespace tarvik {

namespace {

thread_local int complaintCount = 0;

// Prints nothing: a program that muted exiv2 stays quiet.
void countComplaint(int level, const char *)
{
    if (level >= Exiv2::LogMsg::warn)
        ++complaintCount;
}

void listen()
{
    if (Exiv2::LogMsg::handler() != countComplaint)
        Exiv2::LogMsg::setHandler(countComplaint);
    // Only a stricter level is lowered; one that already lets warnings through stays.
    if (Exiv2::LogMsg::level() > Exiv2::LogMsg::warn)
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::warn);
}

void lockXmp(void *data, bool lock)
{
    auto *mutex = static_cast<std::mutex *>(data);
    if (lock)
        mutex->lock();
    else
        mutex->unlock();
}

} // namespace

void Exiv2Runtime::prepare()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Static, because the XMP toolkit keeps using this address after the call returns.
        static std::mutex xmpMutex;
        Exiv2::XmpParser::initialize(lockXmp, &xmpMutex);
        listen();
        Exiv2::enableBMFF(true);
    });
}

void Exiv2Runtime::startCounting()
{
    listen();
    complaintCount = 0;
}

int Exiv2Runtime::complaints()
{
    return complaintCount;
}

} // namespace tarvik
