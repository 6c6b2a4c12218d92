#pragma once

#include <QStringList>

#include <optional>

// The click rules of the file list: what the selection becomes after a click on
// the row at `index` of `sortedPaths`. The selection keeps insertion order.
namespace FileSelection {

QStringList afterClick(const QStringList &selected, const QStringList &sortedPaths,
                       std::optional<int> anchorIndex, int index, bool command, bool shift);

} // namespace FileSelection
