/*
 * Splits a given width into whole pixels, first among the panels, list and detail of the main row,
 * then among the list's columns. The functions keep no state, so equal input gives equal widths.
 */
#include "views/home_layout.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

namespace HomeLayout {

// Two panels get 240 each at a width of 1000, but 150 each at 700, where the budget is 300.
int panelWidth(int width, int visiblePanels)
{
    if (visiblePanels <= 0)
        return 0;
    const int budget = std::clamp(width - 400, 0, 480);
    return std::min(240, budget / visiblePanels);
}

MainRow mainRow(int width, int visiblePanels, double listFraction)
{
    MainRow row;
    row.panel = panelWidth(width, visiblePanels);
    const int shared = std::max(0, width - row.panel * visiblePanels - dividerWidth);
    const double listWeight = std::round(listFraction * 1000);
    const double detailWeight = std::round((1 - listFraction) * 1000);
    row.list = int(std::round(shared * listWeight / (listWeight + detailWeight)));
    // Taken as the remainder, so rounding loses no pixel: 754 shared at 0.6 gives 452 and 302.
    row.detail = shared - row.list;
    return row;
}

double draggedFraction(double listFraction, double dx, int width, int visiblePanels)
{
    // The floor of 200 also keeps the division below from dividing by zero.
    const int rest = std::max(200, width - panelWidth(width, visiblePanels) * visiblePanels);
    return std::clamp(listFraction + dx / rest, 0.3, 0.85);
}

int thumbnailSize(int scale)
{
    return 28 * scale;
}

int thumbnailColumnWidth(int scale)
{
    return 40 * scale;
}

int largestNameWidth(int listWidth, int scale)
{
    const int x = listWidth - thumbnailColumnWidth(scale) - sizeColumnWidth;
    // Leaves 180 for the other three columns. The minimum keeps the upper bound from falling below
    // the lower one, which std::clamp requires.
    return std::max(minNameWidth, x - 180);
}

int clampNameWidth(int wanted, int listWidth, int scale)
{
    return std::clamp(wanted, minNameWidth, largestNameWidth(listWidth, scale));
}

Columns columns(int listWidth, int scale, std::optional<int> nameColumnWidth, int dateCellWidth,
                int typeCellWidth)
{
    Columns c;
    c.thumbnail = thumbnailColumnWidth(scale);
    const int x = listWidth - c.thumbnail - sizeColumnWidth;
    int name = int(0.35 * x);
    if (!nameColumnWidth && dateCellWidth > 0 && typeCellWidth > 0) {
        // Until the user sizes it, the name gives the dates and the type their
        // room, down to a quarter of the row.
        name = std::max(std::min(name, x - 2 * dateCellWidth - typeCellWidth), int(0.25 * x));
    }
    c.name = clampNameWidth(nameColumnWidth.value_or(name), listWidth, scale);
    const int rest = std::max(0, x - c.name);
    const int share = rest / 3;
    const int typeKeeps = std::min(typeCellWidth, share / 2);
    // With 436 left, dates of 150 and a type of 80: share is 145, Type keeps 72, dates get 150,
    // Type 136.
    c.date = std::max(share, std::min(dateCellWidth, (rest - typeKeeps) / 2));
    c.type = c.date == share ? share : rest - 2 * c.date;
    return c;
}

} // namespace HomeLayout

} // namespace tarvik
