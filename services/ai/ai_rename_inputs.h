#pragma once

#include "models/file_item.h"
#include "models/person_profile.h"

#include <QList>
#include <QString>

#include <memory>

namespace tarvik {

class AiResultCache;

// What one AI naming run was asked to do, fixed when it starts.
struct AiRenameInputs
{
    int batchSize = 1;
    bool interactiveMode = false;
    QList<FileItem> images;
    bool humanReadableNames = true;
    QList<PersonProfile> profiles;
    int maxDimension = 1024;
    QString model;
    QString userContext;
    std::shared_ptr<AiResultCache> cache;
    bool reuseAnswers = true;
};

} // namespace tarvik
