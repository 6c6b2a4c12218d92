/*
 * Reads and writes the dates, position and descriptive texts of photos. The functions ending in
 * `Now` do the blocking work on the calling thread; their coroutine counterparts run them on a
 * pool, reads with a time limit and writes on a single thread. An EXIF write checks the file name,
 * works out tag edits and hands them to `ExifBlockEditor`, and the group forms do this for each
 * path through `ExifGroupWrites`. Headline, caption and description take another route, through
 * `HostCalls`.
 */
#include "services/metadata/exif_service.h"

#include "services/writes/atomic_file_group.h"
#include "services/metadata/exif_block_editor.h"
#include "services/metadata/exif_block_reader.h"
#include "services/metadata/exif_capture_tags.h"
#include "services/metadata/exif_facts_cache.h"
#include "services/metadata/exif_group_writes.h"
#include "services/metadata/exif_tag_reader.h"
#include "services/metadata/exiv2_file.h"
#include "services/metadata/exiv2_runtime.h"
#include "services/platform/host_calls.h"
#include "services/metadata/image_content_type.h"
#include "services/metadata/jpeg_exif_splice.h"
#include "services/platform/patient_reads.h"
#include "services/platform/worker_pool.h"

#include <QFile>
#include <QFileInfo>
#include <QThreadPool>
#include <QTimeZone>
#include <QtConcurrent/QtConcurrentRun>
#include <QFutureWatcher>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>

#include <exiv2/exiv2.hpp>

#include <cmath>
#include <stdexcept>
#include <type_traits>

#include <sys/stat.h>

namespace tarvik {

namespace {

// False both for a path that cannot be examined and for a directory, pipe or device. A symbolic
// link counts as what it points to.
bool isRegularFile(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// ---------------------------------------------------------------------------
// Worker pools

QThreadPool &readPool()
{
    // Between one and four threads: a machine with 16 cores gets 4, one with 2 gets 2.
    static QThreadPool &pool = WorkerPool::bounded(std::clamp(QThread::idealThreadCount(), 1, 4));
    return pool;
}

QThreadPool &writePool()
{
    // One thread makes the queued writes run one after another, so two writes sent through this
    // pool never work on the same file at once. A direct call of a `Now` function does not get
    // this ordering.
    static QThreadPool &pool = WorkerPool::bounded(1);
    return pool;
}

// ---------------------------------------------------------------------------
// Writing

std::optional<QString> replyText(const QVariantMap &map, const QString &key)
{
    const auto it = map.constFind(key);
    // A key with a null value counts as absent; an empty string is kept as a value.
    if (it == map.constEnd() || it->isNull())
        return std::nullopt;
    return it->toString();
}

} // namespace

// ---------------------------------------------------------------------------

std::optional<QDateTime> ExifService::readDateTimeOriginalNow(const QString &path)
{
    // Date and position share the facts cache, so asking for one after the other normally costs a
    // single parse. Nothing is returned both for an unreadable file and for one without the tag.
    const std::optional<ExifFactsCache::Facts> facts = ExifFactsCache::read(path);
    return facts ? facts->date : std::nullopt;
}

std::optional<GpsLocation> ExifService::readGpsLocationNow(const QString &path)
{
    const std::optional<ExifFactsCache::Facts> facts = ExifFactsCache::read(path);
    return facts ? facts->gps : std::nullopt;
}

std::optional<PhotoFacts> ExifService::readPhotoFactsNow(const QString &path)
{
    return PhotoFactsReader::read(path, takesMetadata(path));
}

ExifWriteResult ExifService::writeDatesNow(const JournalStepHandle &step, const QString &path,
                                           const QDateTime &dateTime, AtomicFileGroup *group)
{
    if (!writesExif(path))
        return ExifWriteResult::failed(notJpegName);
    const QString text = formatExifDateTime(dateTime);
    // A date-time in plain UTC does not count as zoned: it is converted to local time like a
    // system-time one.
    const bool zoned =
        dateTime.timeSpec() == Qt::OffsetFromUTC || dateTime.timeSpec() == Qt::TimeZone;
    // The same conversion that `formatExifDateTime` applies, so the offset below is worked out for
    // the very clock time that is written.
    const QDateTime wall = zoned ? dateTime : dateTime.toLocalTime();
    // A local date-time takes the photo's own offset, else none: the block the
    // edit starts from tells which.
    return ExifBlockEditor::rewrite(
        step, path,
        [&](const QByteArray &tiff) {
            std::optional<int> offset;
            if (zoned) {
                // An explicit zone wins over whatever the photo says; for +02:00 this is 7200
                // seconds.
                offset = dateTime.offsetFromUtc();
            } else if (const std::optional<Exiv2::ExifData> exif =
                           ExifBlockReader::decodeBlock(tiff)) {
                offset = ExifCaptureTags::offsetForWrite(*exif, wall.date(), wall.time(),
                                                         ZoneChoice());
            }
            ExifTagEdits edits;
            // The test is for presence, not for a non-zero number: an offset of 0 is written as an
            // offset, and only a missing one becomes an empty text.
            ExifBlockEditor::writeDateTags(edits, text,
                                           offset ? CaptureTime::offsetText(*offset) : QString());
            return edits;
        },
        group);
}

ExifWriteResult ExifService::shiftDatesNow(const JournalStepHandle &step, const QString &path,
                                           qint64 seconds, const ZoneChoice &zone,
                                           AtomicFileGroup *group)
{
    if (!writesExif(path))
        return ExifWriteResult::failed(notJpegName);
    // Checked before the read, because opening a pipe could block, and so that such a path gets
    // its own message instead of the one about a missing date.
    if (!isRegularFile(path))
        return ExifWriteResult::failed(QStringLiteral("not a regular file"));
    std::optional<Exiv2::ExifData> exif;
    try {
        exif = ExifBlockReader::read(path);
    } catch (...) {
    }
    // A file that cannot be read or decoded is reported as having no date. A readable file without
    // EXIF passes this point and gets the same message from `shift`.
    if (!exif)
        return ExifWriteResult::failed(ExifCaptureTags::noDate);
    ExifTagEdits edits;
    // The edits are filled only when a capture time comes back, so they must not be used before
    // that check.
    const ExifCaptureTags::Shifted shifted = ExifCaptureTags::shift(*exif, seconds, zone, edits);
    if (!shifted.capture)
        return ExifWriteResult::failed(shifted.error);
    return ExifBlockEditor::rewrite(step, path, edits, group);
}

std::optional<CaptureTime> ExifService::readCaptureTimeNow(const QString &path)
{
    // Goes to the block itself on each call, since the facts cache keeps a plain date-time and no
    // `CaptureTime`.
    try {
        if (const std::optional<Exiv2::ExifData> exif = ExifBlockReader::read(path))
            return ExifCaptureTags::captureTime(*exif);
    } catch (...) {
    }
    return std::nullopt;
}


QList<ExifWriteResult> ExifService::writeDatesGroupNow(const JournalStepHandle &step,
                                                       const QStringList &paths,
                                                       const QDateTime &dateTime)
{
    // Capturing by reference is enough, as `run` makes all its calls of the stage before it
    // returns.
    return ExifGroupWrites::run(step, paths, [&](const QString &path, AtomicFileGroup *group) {
        return writeDatesNow(step, path, dateTime, group);
    });
}

QList<ExifWriteResult> ExifService::writeGpsLocationGroupNow(const JournalStepHandle &step,
                                                             const QStringList &paths,
                                                             const GpsLocation &location)
{
    return ExifGroupWrites::run(step, paths, [&](const QString &path, AtomicFileGroup *group) {
        return writeGpsLocationNow(step, path, location, group);
    });
}

QList<ExifWriteResult> ExifService::writeDatesGroupNow(const JournalStepHandle &step,
                                                       const QStringList &paths,
                                                       const QList<QDateTime> &dateTimes)
{
    qsizetype next = 0; // the group writes stage the paths in order
    return ExifGroupWrites::run(step, paths, [&](const QString &path, AtomicFileGroup *group) {
        // The counter advances for refused paths too, which keeps the pairing intact: with a.png
        // and b.jpg, the first is refused but uses up entry 0, and b.jpg gets entry 1.
        return writeDatesNow(step, path, dateTimes.value(next++), group);
    });
}

QList<ExifWriteResult> ExifService::writeGpsLocationGroupNow(const JournalStepHandle &step,
                                                             const QStringList &paths,
                                                             const QList<GpsLocation> &locations)
{
    qsizetype next = 0; // the group writes stage the paths in order
    return ExifGroupWrites::run(step, paths, [&](const QString &path, AtomicFileGroup *group) {
        // `at` has no fallback for a missing entry, so the list must hold at least one location
        // per path.
        return writeGpsLocationNow(step, path, locations.at(next++), group);
    });
}

QList<ExifWriteResult> ExifService::shiftDatesGroupNow(const JournalStepHandle &step,
                                                       const QStringList &paths, qint64 seconds,
                                                       const ZoneChoice &zone)
{
    // The duration is common to all the photos, but each is shifted with its own offset, so one
    // photo without a date fails without holding up the rest.
    return ExifGroupWrites::run(step, paths, [&](const QString &path, AtomicFileGroup *group) {
        return shiftDatesNow(step, path, seconds, zone, group);
    });
}

// The range checks are written as a negated `<=` so that NaN, for which any such comparison is
// false, is refused too. The limits themselves are allowed: latitude 90 and longitude -180 pass.
ExifWriteResult ExifService::writeGpsLocationNow(const JournalStepHandle &step,
                                                 const QString &path,
                                                 const GpsLocation &location,
                                                 AtomicFileGroup *group)
{
    if (!writesExif(path))
        return ExifWriteResult::failed(notJpegName);
    // A stored position is any number; EXIF holds degrees as 32-bit rationals, so
    // a value off the globe would be written truncated.
    if (!(std::fabs(location.latitude()) <= 90) || !(std::fabs(location.longitude()) <= 180))
        return ExifWriteResult::failed(QStringLiteral("the position is off the globe"));
    // EXIF keeps an altitude in thousandths of a metre in 32 bits (4294967.295 m);
    // one beyond that would be left out, and the photo must not be reported
    // placed without it.
    if (const std::optional<double> altitude = location.altitude();
        altitude && !(std::fabs(*altitude) <= 4294967.0))
        return ExifWriteResult::failed(QStringLiteral("the altitude is out of range"));
    // The dates take the capture date, as after any date write of it.
    return ExifBlockEditor::rewrite(
        step, path,
        [&](const QByteArray &tiff) {
            ExifTagEdits edits;
            // Decoded from the block that the edit starts from, so the date comes from the same
            // bytes the edits are applied to.
            const std::optional<Exiv2::ExifData> exif = ExifBlockReader::decodeBlock(tiff);
            // Without a capture date no date edits are queued, and the position is still written.
            if (const std::optional<QDateTime> date =
                    exif ? ExifTagReader::captureDate(*exif) : std::nullopt)
                ExifBlockEditor::writeDateTags(edits, formatExifDateTime(*date));
            // The old position goes before the new one is added; otherwise an altitude from before
            // could remain beside a new position that has none.
            ExifBlockEditor::removeGpsTags(edits);
            ExifBlockEditor::writeGpsTags(edits, location);
            return edits;
        },
        group);
}

namespace {

// A read that has not come back after this long is given up as "nothing"; at
// most this many stuck reads get a thread of their own.
constexpr std::chrono::seconds readPatience(10);
constexpr int maxStuckReads = 4;

PatientReads &patientReads()
{
    // One object serves all the kinds of read, so the limit on stuck reads applies to them
    // together and not to each kind.
    static PatientReads reads(readPool(), maxStuckReads, readPatience);
    return reads;
}

// Runs a blocking read on the read pool; see PatientReads for a read that hangs.
template<typename Result>
QCoro::Task<std::optional<Result>> readOffThread(std::optional<Result> (*read)(const QString &),
                                                 QString path)
{
    // Shared with the worker, which may outlive this call.
    const auto result = std::make_shared<std::optional<Result>>();
    // The worker holds its own copies of the path and of the shared result, so a read that
    // finishes after being given up still has somewhere valid to write.
    QCoro::Task<bool> reading =
        patientReads().run(path, [result, read, path] { *result = read(path); });
    // After a read is given up, `*result` must not be touched here, because the worker may still
    // be writing to it.
    if (!co_await reading)
        co_return std::nullopt;
    co_return *result;
}

} // namespace

QCoro::Task<std::optional<QDateTime>> ExifService::readDateTimeOriginal(const QString &path)
{
    // `path` is a reference, but a QCoro task starts running at once and `readOffThread` takes its
    // copy before the first suspension. Nothing may use `path` after the `co_await`, when the
    // caller's string may be gone.
    co_return co_await readOffThread(&ExifService::readDateTimeOriginalNow, path);
}

QCoro::Task<std::optional<GpsLocation>> ExifService::readGpsLocation(const QString &path)
{
    co_return co_await readOffThread(&ExifService::readGpsLocationNow, path);
}

QCoro::Task<std::optional<PhotoFacts>> ExifService::readPhotoFacts(const QString &path)
{
    co_return co_await readOffThread(&ExifService::readPhotoFactsNow, path);
}

QCoro::Task<std::optional<CaptureTime>> ExifService::readCaptureTime(const QString &path)
{
    co_return co_await readOffThread(&ExifService::readCaptureTimeNow, path);
}

QCoro::Task<std::optional<ImageMetadata>> ExifService::readImageMetadata(const QString &path)
{
    // Decided by the file name alone, before the host is called.
    if (!takesMetadata(path))
        co_return std::nullopt;
    QCoro::Task<ChannelReply> reading = HostCalls::readImageMetadata(path);
    const ChannelReply reply = co_await reading;
    // A successful reply can still carry something other than a map; that is treated like a failed
    // call.
    if (!reply.isSuccess() || reply.value().typeId() != QMetaType::QVariantMap)
        co_return std::nullopt;
    const QVariantMap map = reply.value().toMap();
    if (map.isEmpty())
        co_return std::nullopt;
    // The fields are independent: a map with only a caption gives metadata whose headline and
    // description are unset.
    co_return ImageMetadata{replyText(map, QStringLiteral("headline")),
                            replyText(map, QStringLiteral("caption")),
                            replyText(map, QStringLiteral("description"))};
}

namespace {

// Runs `write` on the write pool's thread; it carries its step there by value.
template<typename Write>
QCoro::Task<std::invoke_result_t<Write>> onWritePool(Write write)
{
    // `QtConcurrent::run` stores its own copy of `write`, so what the callable captured by value
    // lives until the job has run.
    QFuture<std::invoke_result_t<Write>> writing = QtConcurrent::run(&writePool(), write);
    co_return co_await writing;
}

} // namespace

QCoro::Task<ExifWriteResult> ExifService::writeDates(const JournalStepHandle &step,
                                                     const QString &path,
                                                     const QDateTime &dateTime)
{
    // The captures are copies because the job may run after the caller's arguments are gone. This
    // function is no coroutine itself; it passes on the task of `onWritePool`.
    return onWritePool([step, path, dateTime] { return writeDatesNow(step, path, dateTime); });
}

QCoro::Task<ExifWriteResult> ExifService::writeGpsLocation(const JournalStepHandle &step,
                                                           const QString &path,
                                                           const GpsLocation &location)
{
    return onWritePool(
        [step, path, location] { return writeGpsLocationNow(step, path, location); });
}

QCoro::Task<QList<ExifWriteResult>> ExifService::writeDatesGroup(JournalStepHandle step,
                                                                 QStringList paths,
                                                                 QDateTime dateTime)
{
    // The whole group is one job on the single write thread, so a write queued behind it waits
    // until the last file is committed.
    return onWritePool(
        [step, paths, dateTime] { return writeDatesGroupNow(step, paths, dateTime); });
}

QCoro::Task<QList<ExifWriteResult>> ExifService::writeDatesGroup(JournalStepHandle step,
                                                                 QStringList paths,
                                                                 QList<QDateTime> dateTimes)
{
    // Entry i of `dateTimes` belongs to path i; the pairing is done on the write thread, in
    // staging order.
    return onWritePool(
        [step, paths, dateTimes] { return writeDatesGroupNow(step, paths, dateTimes); });
}

QCoro::Task<QList<ExifWriteResult>> ExifService::shiftDatesGroup(JournalStepHandle step,
                                                                 QStringList paths,
                                                                 qint64 seconds, ZoneChoice zone)
{
    // `seconds` and `zone` travel with the job, while each photo's current dates are read only
    // when its turn comes, after the writes queued earlier.
    return onWritePool([step, paths, seconds, zone] {
        return shiftDatesGroupNow(step, paths, seconds, zone);
    });
}

QCoro::Task<QList<ExifWriteResult>> ExifService::writeGpsLocationGroup(JournalStepHandle step,
                                                                       QStringList paths,
                                                                       GpsLocation location)
{
    return onWritePool(
        [step, paths, location] { return writeGpsLocationGroupNow(step, paths, location); });
}

QCoro::Task<QList<ExifWriteResult>> ExifService::writeGpsLocationGroup(JournalStepHandle step,
                                                                       QStringList paths,
                                                                       QList<GpsLocation> locations)
{
    // `locations` needs an entry for each path, as the staging step indexes it without a fallback.
    return onWritePool(
        [step, paths, locations] { return writeGpsLocationGroupNow(step, paths, locations); });
}

QCoro::Task<> ExifService::writeImageMetadata(const JournalStepHandle &step, const QString &path,
                                              const QString &title,
                                              const std::optional<QString> &caption)
{
    // A path of another type finishes quietly, without calling the host.
    if (!takesMetadata(path))
        co_return;
    QCoro::Task<ChannelReply> writing = HostCalls::writeImageMetadata(step, path, title, caption);
    // The task ends once the host has replied and carries no result of its own.
    co_await writing;
}

const QString ExifService::notJpegName = QStringLiteral("only JPEG files take EXIF data");

bool ExifService::writesExif(const QString &path)
{
    // Only the last suffix counts, in any letter case: "a.png.JPG" is accepted and "a.jpg.png" is
    // not. The content is not examined here.
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg");
}

bool ExifService::takesMetadata(const QString &path)
{
    // Wider than `writesExif`, since these files are handled by the host rather than the EXIF
    // block editor. WebP is not in the list, although `ExifBlockReader` can read its tags.
    static const QStringList suffixes = {
        QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
        QStringLiteral("tiff"), QStringLiteral("tif"), QStringLiteral("heic"),
        QStringLiteral("heif")};
    return suffixes.contains(QFileInfo(path).suffix().toLower());
}

} // namespace tarvik
