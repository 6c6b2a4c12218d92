#pragma once

#include <QString>

#include <optional>

namespace tarvik {

// The choices of the setup dialog for one AI run.
struct AiRenameSetupResult
{
    std::optional<QString> userContext; // trimmed; absent when empty
    int batchSize = 20;                 // 10, 20, 30 or 40
    int maxDimension = 1024;            // 512, 768, 1024 or 1536
    QString model;
    bool humanReadableNames = true;
    bool interactiveMode = false;
    std::optional<double> budget; // US dollars the run may spend; absent: no cap
    bool analyseAgain = false;    // send every image, even one with a kept answer
};

} // namespace tarvik
