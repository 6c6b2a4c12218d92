#pragma once

#include <optional>

namespace tarvik {

// The arithmetic of the home screen's main row and of the file list's columns,
// kept free of widgets so that it can be checked on its own.
namespace HomeLayout {

constexpr int dividerWidth = 6;
constexpr int sizeColumnWidth = 90;
constexpr int minNameWidth = 60;

// Width of each visible bucket panel for a row W wide with `visiblePanels` (0 to 2).
int panelWidth(int width, int visiblePanels);

struct MainRow
{
    int panel = 0;  // each visible bucket panel
    int list = 0;   // the file list
    int detail = 0; // the detail panel
};
MainRow mainRow(int width, int visiblePanels, double listFraction);

// listFraction after the divider was dragged by dx pixels.
double draggedFraction(double listFraction, double dx, int width, int visiblePanels);

int thumbnailSize(int scale);
int thumbnailColumnWidth(int scale);

struct Columns
{
    int thumbnail = 0;
    int name = 0;
    int date = 0; // each of Created and Modified
    int type = 0;
    int size = sizeColumnWidth;
};
int largestNameWidth(int listWidth, int scale);
int clampNameWidth(int wanted, int listWidth, int scale);
// Created, Modified and Type share what the name leaves equally, except that the
// two date columns take up to `dateCellWidth` (a whole date and time in the list's
// font) from the Type column, never more than half of what is left each, and
// never so much that Type keeps less than `typeCellWidth` (its longest label) or
// half its equal share, whichever is smaller. Until the user sizes the name
// column, it narrows (down to a quarter) to make that room.
Columns columns(int listWidth, int scale, std::optional<int> nameColumnWidth,
                int dateCellWidth = 0, int typeCellWidth = 0);

} // namespace HomeLayout

} // namespace tarvik
