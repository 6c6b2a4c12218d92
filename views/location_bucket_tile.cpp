/*
 * Describes a location bucket to the general draggable tile: its face, its colours and the data a
 * drag carries. Dragging and dropping themselves are left to the base class.
 */
#include "views/location_bucket_tile.h"

#include "views/file_row_delegate.h"
#include "views/location_bucket_mime.h"
#include "views/place_icons.h"

namespace tarvik {

namespace {

const QColor dropOrange(0xff, 0x98, 0x00);

} // namespace

QColor LocationBucketTile::pinColour()
{
    return FileRowDelegate::locationBucketDropColour();
}

// The base is initialised before the member, so the bucket is read and copied into the payload
// before it is moved away. Without a parent the pin is drawn at ratio 1.
LocationBucketTile::LocationBucketTile(LocationBucket bucket, QWidget *parent)
    : DraggableTile(
        BucketTileFace{
            .icon = PlaceIcons::pin(pinColour(), 20, parent ? parent->devicePixelRatioF() : 1),
            .title = bucket.name(),
            .subtitle = bucket.subtitle(),
            .description = bucket.subtitle(),
            .dropColour = dropOrange,
            .chipColour = pinColour(),
            .chipIcon = DragChip::Icon::Pin,
            .payload = [bucket] { return LocationBucketMime::encode(bucket); },
        },
        parent),
      m_bucket(std::move(bucket))
{
}

} // namespace tarvik
