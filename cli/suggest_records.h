#pragma once

#include "models/ai_rename_progress.h"

namespace tarvik {

// The JSON lines `suggest` prints, one per progress record.
class SuggestRecords
{
public:
    // Every record has the same six keys so that a script can read any line alike;
    // the last one ("done") adds the narrative and the people the run met.
    static void print(const AiRenameProgress &record);
};

} // namespace tarvik
