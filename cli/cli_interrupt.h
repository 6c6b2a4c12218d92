#pragma once

namespace tarvik {

// Ctrl-C (or a SIGTERM) during a batch: the file being written is finished so
// nothing is left half done, and the batch then stops. A second signal ends the
// program at once, as usual. Outside a batch (reading a track, listing, waiting
// on a file that does not answer) the first signal ends the program at once:
// nothing is half written there.
class CliInterrupt
{
public:
    static void install();
    static bool requested();

    // While one lives, a signal asks the batch to stop after its file.
    class Batch
    {
    public:
        Batch();
        ~Batch();
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;
    };
};

} // namespace tarvik
