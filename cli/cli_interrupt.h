#pragma once

namespace tarvik {

// Ctrl-C (or a SIGTERM) during a batch: the file being written is finished so
// nothing is left half done, and the batch then stops. A second signal ends the
// program at once, as usual.
class CliInterrupt
{
public:
    static void install();
    static bool requested();
};

} // namespace tarvik
