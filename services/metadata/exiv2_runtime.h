#pragma once

namespace tarvik {

// The process-wide set-up of exiv2 that every caller needs before touching it,
// and the count of the warnings it raised on the calling thread.
class Exiv2Runtime
{
public:
    // Initialises the XMP toolkit with a lock (it is not thread-safe without
    // one), routes exiv2's log into the complaint count and enables HEIF.
    // Cheap after the first call.
    static void prepare();

    // Clears this thread's count and makes sure exiv2's warnings reach it, even
    // if other code muted the log since.
    static void startCounting();
    // Warnings and errors exiv2 reported on this thread since startCounting().
    static int complaints();
};

} // namespace tarvik
