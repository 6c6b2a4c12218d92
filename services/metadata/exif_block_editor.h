#pragma once

#include "models/exif_write_result.h"
#include "models/gps_location.h"
#include "models/journal_step_handle.h"
#include "services/metadata/exif_tag_edits.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace tarvik {

class AtomicFileGroup;

// Changes a few tags in the EXIF block of a JPEG and leaves every other tag,
// and every other byte of the file, as it was. The file is replaced atomically
// and streamed, never held whole in memory.
class ExifBlockEditor
{
public:
    // Reasons a rewrite gives when the content is no JPEG, and when its old
    // EXIF block is damaged.
    static const QString notJpeg;
    static const QString unreadableBlock;

    // The edited TIFF block, or the reason it cannot be made. The block is
    // patched where it lies (TiffBlockPatcher); one whose structure is too odd
    // for that is re-encoded by exiv2. Either way the result is read back and
    // refused when any tag but the edited ones differs from `tiff`.
    struct Edited
    {
        QByteArray tiff;
        QString error; // empty when `tiff` holds the block
        bool patched = false; // false when exiv2 encoded it
    };
    static Edited edit(const QByteArray &tiff, const ExifTagEdits &edits);

    // Makes `edits` in the file's EXIF block (a new block when it has none) and
    // writes the file back. A failure, with the file untouched, when the file is
    // gone or read-only, when the content is no well-formed JPEG, when the block
    // cannot be edited without changing other tags or would not fit one
    // segment, or when the replacement fails.
    // The replacement is recorded for undo in `step`. With a `group` (whose step
    // `step` then is), the new file is only staged in it: "written" then means that
    // its replacement waits for the group's commit.
    static ExifWriteResult rewrite(const JournalStepHandle &step, const QString &path,
                                   const ExifTagEdits &edits, AtomicFileGroup *group = nullptr);
    // The same with the edits made from the file's block as it is read (empty
    // when it has none), for a write that depends on the photo's own tags: the
    // block is read once.
    using EditsOf = std::function<ExifTagEdits(const QByteArray &tiff)>;
    static ExifWriteResult rewrite(const JournalStepHandle &step, const QString &path,
                                   const EditsOf &editsOf, AtomicFileGroup *group = nullptr);

    // DateTime, DateTimeOriginal and DateTimeDigitized, all to `text`, and when
    // `offset` is given ("+09:00") their offset tags OffsetTime,
    // OffsetTimeOriginal and OffsetTimeDigitized to it.
    static void writeDateTags(ExifTagEdits &edits, const QString &text,
                              const QString &offset = QString());
    // Every tag of the GPS IFD goes, so no altitude or time stamp of an old
    // position stays behind next to a new one.
    static void removeGpsTags(ExifTagEdits &edits);
    // The version (2.3.0.0), references, coordinates and, when known, altitude
    // and its reference of `location`.
    static void writeGpsTags(ExifTagEdits &edits, const GpsLocation &location);
};

} // namespace tarvik
