/*
 * Works out the new list of selected paths from the old one, the rows in shown order and the
 * modifier keys, and keeps no state between calls. The caller holds the selection and the anchor
 * row; neither function reports a new anchor, so moving it is left to the caller.
 */
#include "views/file_selection.h"

#include <algorithm>

namespace tarvik {

namespace FileSelection {

QStringList afterClick(const QStringList &selected, const QStringList &sortedPaths,
                       std::optional<int> anchorIndex, int index, bool command, bool shift)
{
    if (index < 0 || index >= sortedPaths.size())
        return selected;
    const QString &path = sortedPaths[index];
    // Tested before Shift, so both keys together toggle this one row and add no range.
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

QStringList afterMove(const QStringList &selected, const QStringList &sortedPaths,
                      std::optional<int> anchorIndex, int index, bool control, bool shift)
{
    if (index < 0 || index >= sortedPaths.size())
        return selected;
    if (!shift)
        return control ? selected : QStringList{sortedPaths[index]};
    // The index check above means the list has a row, so the upper bound is at least 0, as
    // std::clamp needs.
    const int anchor = std::clamp(anchorIndex.value_or(index), 0, int(sortedPaths.size()) - 1);
    QStringList next = control ? selected : QStringList{};
    const int step = index >= anchor ? 1 : -1;
    // Walks from the anchor so that paths are appended in that order: anchor 4 and index 2 give
    // rows 4, 3, 2.
    for (int i = anchor;; i += step) {
        if (!next.contains(sortedPaths[i]))
            next.append(sortedPaths[i]);
        if (i == index)
            break;
    }
    return next;
}

} // namespace FileSelection

} // namespace tarvik
