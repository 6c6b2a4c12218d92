#pragma once

#include <QStringList>

#include <optional>

namespace tarvik {

// The click rules of the file list: what the selection becomes after a click on
// the row at `index` of `sortedPaths`. The selection keeps insertion order.
namespace FileSelection {

QStringList afterClick(const QStringList &selected, const QStringList &sortedPaths,
                       std::optional<int> anchorIndex, int index, bool command, bool shift);

// What the selection becomes when the keyboard moves the cursor to `index`: the
// row alone; with Shift the rows from the anchor to it (with Ctrl as well, added
// to what was selected); with Ctrl alone it stays as it is.
QStringList afterMove(const QStringList &selected, const QStringList &sortedPaths,
                      std::optional<int> anchorIndex, int index, bool control, bool shift);

} // namespace FileSelection

} // namespace tarvik
