#include "views/file_selection.h"

#include <algorithm>

namespace FileSelection {

QStringList afterClick(const QStringList &selected, const QStringList &sortedPaths,
                       std::optional<int> anchorIndex, int index, bool command, bool shift)
{
    if (index < 0 || index >= sortedPaths.size())
        return selected;
    const QString &path = sortedPaths[index];
    if (command) {
        QStringList next = selected;
        if (!next.removeOne(path))
            next.append(path);
        return next;
    }
    if (shift && anchorIndex) {
        QStringList next = selected;
        // After a refresh the anchor may point past the end: only rows that exist count.
        const int from = std::max(0, std::min(*anchorIndex, index));
        const int to = std::min(int(sortedPaths.size()) - 1, std::max(*anchorIndex, index));
        for (int i = from; i <= to; ++i) {
            if (!next.contains(sortedPaths[i]))
                next.append(sortedPaths[i]);
        }
        return next;
    }
    return {path};
}

} // namespace FileSelection
