#include "models/journal_step.h"

#include <QSet>

namespace tarvik {

int JournalStep::fileCount() const
{
    // A rename links two paths of one file; each file counts once under its
    // latest name.
    QSet<QString> latest;
    for (const JournalChange &change : changes) {
        if (change.abandoned)
            continue;
        latest.remove(change.before.path);
        latest.insert(change.after.path.isEmpty() ? change.before.path : change.after.path);
    }
    return int(latest.size());
}

} // namespace tarvik
