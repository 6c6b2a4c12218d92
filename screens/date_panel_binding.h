#pragma once

namespace tarvik {

class DateBucketPanel;
class DateHandlers;

// Ties the date bucket panel to the handlers: the panel shows the sorted list and
// the sort direction from now on, and its adds, removals, sort flips and file drops
// go to the handlers.
namespace DatePanelBinding {

void bind(DateHandlers &handlers, DateBucketPanel *panel);

} // namespace DatePanelBinding

} // namespace tarvik
