/*
 * Ties a bucket panel to the handlers in both directions: list changes redraw the panel, and the
 * panel's requests become edits or a date assignment.
 */
#include "screens/date_panel_binding.h"

#include "screens/date_bucket_list.h"
#include "screens/date_handlers.h"
#include "views/date_bucket_panel.h"

#include <QPointer>

namespace tarvik {

void DatePanelBinding::bind(DateHandlers &handlers, DateBucketPanel *panel)
{
    DateBucketList *buckets = handlers.bucketList();
    const QPointer<DateBucketPanel> shown(panel);
    auto show = [buckets, shown] {
        if (!shown)
            return;
        shown->setBuckets(buckets->sortedBuckets());
        shown->setSortAscending(buckets->sortAscending());
    };
    // The panel is the context object, so this connection ends with it.
    QObject::connect(buckets, &DateBucketList::changed, panel, show);
    QObject::connect(panel, &DateBucketPanel::addBucketRequested, &handlers,
                     &DateHandlers::addBucket);
    QObject::connect(panel, &DateBucketPanel::removeBucketRequested, &handlers,
                     &DateHandlers::removeBucket);
    QObject::connect(panel, &DateBucketPanel::toggleSortRequested, &handlers,
                     &DateHandlers::toggleBucketSortDirection);
    // The lambda leaves out the timestamp, so each file gets the bucket's default, and lets the
    // returned task run unawaited.
    QObject::connect(panel, &DateBucketPanel::filesDropped, &handlers,
                     [h = &handlers](const DateBucket &bucket, const QStringList &paths) {
                         h->onDateAssignment(bucket, paths);
                     });
    // Fills the panel now, as a list loaded earlier has already sent its signal.
    show();
}

} // namespace tarvik
