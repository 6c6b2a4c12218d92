#pragma once

#include "models/date_bucket.h"
#include "models/date_sync_preview.h"
#include "models/file_date_copy_plan.h"
#include "models/location_bucket.h"
#include "models/location_sync_preview.h"
#include "models/zone_choice.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace tarvik {

class DateShiftState;
class GeotagState;

// A batch's progress while it runs; gone when the handle is destroyed.
class BatchProgress
{
public:
    virtual ~BatchProgress() = default;
    virtual void setDone(int files) = 0;
};

// What the home screen's flows ask of the user and tell them. The screen answers
// with its dialogs and notification bar; a test answers with a fake, so a flow runs
// without widgets.
class UserPrompts
{
public:
    enum class Notice {
        Failure,         // one action failed; the user may close it
        FailureNoClose,  // one action failed; it goes by itself
        BatchSummary,    // what a batch over files did; stays longer
    };

    virtual ~UserPrompts() = default;

    virtual void notify(const QString &text, Notice notice) = 0;
    // The previews of a date assignment; true to apply.
    virtual QCoro::Task<bool> confirmDateAssignment(const QList<DateSyncPreview> &previews) = 0;
    // The same with the zone the dates are written in, which the user may change.
    virtual QCoro::Task<bool> confirmDateAssignment(const QList<DateSyncPreview> &previews,
                                                    ZoneChoice &zone)
    {
        Q_UNUSED(zone);
        return confirmDateAssignment(previews);
    }
    // A file-to-file date copy; true to apply.
    virtual QCoro::Task<bool> confirmFileDateCopy(const FileDateCopyPlan &plan) = 0;
    virtual QCoro::Task<bool> confirmFileDateCopy(const FileDateCopyPlan &plan, ZoneChoice &zone)
    {
        Q_UNUSED(zone);
        return confirmFileDateCopy(plan);
    }
    // The files a location bucket will be written into; true to apply.
    virtual QCoro::Task<bool> confirmLocationAssignment(
        const LocationBucket &bucket, const QList<LocationSyncPreview> &previews) = 0;
    // Progress of a date applied to `files` files, or of EXIF dates applied to
    // `files` images; nothing when the batch is too small to be worth showing.
    virtual std::unique_ptr<BatchProgress> dateProgress(const DateBucket &bucket, int files) = 0;
    virtual std::unique_ptr<BatchProgress> exifProgress(int files) = 0;
    // "Shift Dates…": the user edits the offset and zone in `state` over its
    // preview; true to apply. Prompts without the dialog never shift.
    virtual QCoro::Task<bool> confirmDateShift(DateShiftState &state)
    {
        Q_UNUSED(state);
        co_return false;
    }
    // "Place from Track…": the track logs to read (none to stop), then the
    // choices over the preview in `state`; true to apply. Prompts without the
    // dialogs never place.
    virtual QCoro::Task<QStringList> chooseTrackFiles() { co_return QStringList(); }
    virtual QCoro::Task<bool> confirmGeotag(GeotagState &state)
    {
        Q_UNUSED(state);
        co_return false;
    }
    // Turning the pictures `names` would encode them again, losing a little of
    // their quality (their size is no whole number of the blocks a lossless
    // turn moves): encode them again, set their orientation tag instead, or
    // turn nothing. Prompts without the dialog set the tag, which loses nothing.
    enum class LossyTurn { Cancel, EncodeAgain, OrientationTag };
    virtual QCoro::Task<LossyTurn> chooseLossyTurn(const QStringList &names)
    {
        Q_UNUSED(names);
        co_return LossyTurn::OrientationTag;
    }
    virtual std::unique_ptr<BatchProgress> geotagProgress(int files)
    {
        Q_UNUSED(files);
        return nullptr;
    }
};

} // namespace tarvik
