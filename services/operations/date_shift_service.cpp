/*
 * Moves file dates by a fixed number of seconds, first as a preview and then for real. An offset
 * is typed as text and parsed, or derived from one photo and the time it was really taken.
 * preview() works out each file's new date, name and kept file time without writing anything, and
 * apply() takes those previews with the same seconds and zone. apply() renames, then rewrites EXIF
 * dates, then sets file times; a file that fails one step is left out of the later ones. Both run
 * as coroutines and take their arguments by value, so the data lives as long as the coroutine
 * does.
 */
#include "services/operations/date_shift_service.h"

#include "models/date_bucket.h"
#include "services/metadata/exif_capture_tags.h"
#include "services/operations/date_service.h"
#include "services/writes/file_time_limits.h"
#include "services/platform/host_calls.h"

#include <QFileInfo>
#include <QHash>
#include <QVariantMap>
#include <QRegularExpression>

#include <exception>

namespace tarvik {

namespace {

// The prefix the name had, at its own granularity, for the new date.
QString redatedName(const FileItem &file, const QDate &day)
{
    const std::optional<DateGranularity> granularity = file.fileNameDateGranularity();
    // A name without a date prefix stays as it is; a shift never adds one. That is also why
    // datedName() can be told to prepend below: it only ever replaces a prefix here.
    if (!granularity)
        return file.name();
    // The year bucket stands unless the prefix is finer. Moving 31 December 2023, 23:30 by 3600
    // seconds turns a day prefix into 1 January 2024, a month prefix into January 2024 and a year
    // prefix into 2024.
    DateBucket bucket(day.year());
    if (*granularity == DateGranularity::month)
        bucket = DateBucket(day.year(), day.month());
    else if (*granularity == DateGranularity::day)
        bucket = DateBucket(day.year(), day.month(), day.day());
    return DateService::datedName(file.name(), bucket, true);
}

QString failureText(const std::exception &e)
{
    return QString::fromLocal8Bit(e.what());
}

} // namespace

std::optional<qint64> DateShiftService::parseOffset(const QString &text)
{
    // The day field is optional, so three fields read as hours, minutes and seconds, and only a
    // fourth in front makes days. An absent day group is captured as empty text and converts to 0.
    static const QRegularExpression form(
        QStringLiteral("^([+-]?)(?:(\\d{1,5}):)?(\\d{1,2}):(\\d{2}):(\\d{2})$"));
    const QRegularExpressionMatch match = form.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const qint64 days = match.captured(2).toLongLong();
    const qint64 hours = match.captured(3).toLongLong();
    const qint64 minutes = match.captured(4).toLongLong();
    const qint64 seconds = match.captured(5).toLongLong();
    // Without days the hours may run past a day ("36:00:00"); minutes and
    // seconds stay on the clock's face.
    if (minutes >= 60 || seconds >= 60 || (!match.captured(2).isEmpty() && hours >= 24))
        return std::nullopt;
    // The sign covers the whole sum, not just the first field: "-1:02:03:04" is 26 hours, 3
    // minutes and 4 seconds, so -93784. The largest day count of five digits needs the 64-bit
    // arithmetic.
    const qint64 total = ((days * 24 + hours) * 60 + minutes) * 60 + seconds;
    return match.captured(1) == QLatin1String("-") ? -total : total;
}

// Days appear only when there are some, with the hours then below 24: 93784 gives "+1:02:03:04",
// -3720 gives "-01:02:00" and 0 gives "+00:00:00".
QString DateShiftService::formatOffset(qint64 seconds)
{
    const QChar sign = seconds < 0 ? QLatin1Char('-') : QLatin1Char('+');
    // The magnitude is taken in unsigned arithmetic because negating the lowest qint64 would
    // overflow.
    quint64 left = seconds < 0 ? quint64(0) - quint64(seconds) : quint64(seconds);
    const quint64 days = left / 86400;
    left %= 86400;
    const QString clock = QStringLiteral("%1:%2:%3")
                              .arg(left / 3600, 2, 10, QLatin1Char('0'))
                              .arg(left / 60 % 60, 2, 10, QLatin1Char('0'))
                              .arg(left % 60, 2, 10, QLatin1Char('0'));
    return days > 0 ? QStringLiteral("%1%2:%3").arg(sign).arg(days).arg(clock)
                    : sign + clock;
}

// Positive when the camera's clock was behind: a capture at 10:00:00 that was really taken at
// 11:30:00 on the same day and offset gives 5400. Only the date and time of takenAt are used; its
// own time zone plays no part.
qint64 DateShiftService::offsetFor(const CaptureTime &capture, const QDateTime &takenAt,
                                   const ZoneChoice &zone)
{
    const CaptureTime old = zone.read(capture);
    const CaptureTime truth = zone.atWallTime(takenAt.date(), takenAt.time(), old.offsetSeconds());
    // The distance is measured between instants, so a difference in UTC offset between the two
    // times counts towards it.
    return old.instant().secsTo(truth.instant());
}

// Returns one preview per file in the order given; a file that cannot be shifted still gets its
// entry, with the reason in skipReason.
QCoro::Task<QList<DateShiftPreview>> DateShiftService::preview(QList<FileItem> files,
                                                               qint64 seconds, ZoneChoice zone)
{
    // No member is used after an await: a preview may outlive the dialog that asked.
    ExifService exif;
    QList<DateShiftPreview> previews;
    previews.reserve(files.size());
    for (const FileItem &file : files) {
        // Starting from the present name and path means an entry skipped further down proposes no
        // rename.
        DateShiftPreview preview{file, {}, {}, file.name(), file.path(), false, false, {}, {}};
        if (file.isDirectory()) {
            preview.skipReason = QStringLiteral("a folder");
            previews.append(preview);
            continue;
        }
        preview.writesExif = ExifService::writesExif(file.path());
        ExifCaptureTags::Shifted shifted;
        if (preview.writesExif) {
            QCoro::Task<std::optional<CaptureTime>> reading = exif.readCaptureTime(file.path());
            preview.oldCapture = co_await reading;
            if (!preview.oldCapture) {
                preview.skipReason = ExifCaptureTags::noDate;
                previews.append(preview);
                continue;
            }
            shifted = ExifCaptureTags::shifted(*preview.oldCapture, seconds, zone);
        } else {
            // Other files carry their date in the file times alone, which are
            // instants: shown in the chosen zone, or the system's.
            const QDateTime local = file.created().toLocalTime();
            preview.oldCapture = zone.isSystem()
                ? CaptureTime(local.date(), local.time(), std::nullopt)
                : zone.atInstant(file.created());
            shifted = ExifCaptureTags::shifted(*preview.oldCapture, seconds, zone);
        }
        // The shift itself can fail; its error text then becomes the reason shown, and no new date
        // or name is proposed.
        if (!shifted.capture) {
            preview.skipReason = shifted.error;
            previews.append(preview);
            continue;
        }
        preview.newCapture = shifted.capture;
        // The modified time apply() will aim for: a photo takes its new capture time, while
        // another file moves from its own modified time, not from the created date shown as its
        // capture.
        const QDateTime wanted = preview.writesExif ? shifted.capture->instant()
                                                    : file.modified().addSecs(seconds);
        if (wanted.isValid()) {
            const qint64 wantedNs = wanted.toMSecsSinceEpoch() * 1000000;
            // The folder is asked what it would keep of the wanted time, and keptModified is
            // filled only when that differs, so an unset value means there is nothing to point
            // out.
            const std::optional<qint64> kept = FileTimeLimits::keptModifiedNs(
                QFileInfo(file.path()).absolutePath(), wantedNs);
            if (kept && FileTimeLimits::differs(*kept, wantedNs))
                preview.keptModified =
                    QDateTime::fromMSecsSinceEpoch(*kept / 1000000, Qt::UTC);
        }
        preview.newName = redatedName(file, shifted.capture->date());
        preview.newPath = HostCalls::siblingPath(file.path(), preview.newName);
        // Tested only for a real rename, since an unchanged path would find the file itself.
        preview.hasConflict = preview.renames() && QFileInfo(preview.newPath).isFile();
        previews.append(preview);
    }
    co_return previews;
}

// Every list of requests below has a companion list of indexes into `shifting`, because the
// replies are matched by position and each step covers only some of the files.
QCoro::Task<QList<DateSyncResult>> DateShiftService::apply(JournalStepHandle step,
                                                           QList<DateShiftPreview> previews,
                                                           qint64 seconds, ZoneChoice zone)
{
    // As a date batch does: each step for all files before the next, so that
    // the EXIF rewrites are committed in groups.
    QList<DateShiftPreview> shifting;
    for (const DateShiftPreview &preview : std::as_const(previews)) {
        if (preview.willShift())
            shifting.append(preview);
    }
    // An empty outcome means the file is still in play. Setting one early, on failure, is what
    // keeps the later steps away from that file.
    QList<std::optional<DateSyncResult>> outcome(shifting.size());
    QStringList paths;
    QList<QPair<QString, QString>> renames;
    QList<qsizetype> renamed;
    for (qsizetype i = 0; i < shifting.size(); ++i) {
        paths.append(shifting[i].file.path());
        if (shifting[i].renames()) {
            renames.append({shifting[i].file.path(), shifting[i].newPath});
            renamed.append(i);
        }
    }
    if (!renames.isEmpty()) {
        try {
            const QList<ChannelReply> replies = co_await HostCalls::renameFiles(step, renames);
            for (qsizetype k = 0; k < renamed.size(); ++k) {
                const qsizetype i = renamed[k];
                // On success paths[i] moves to the new name, which the EXIF and file time steps
                // need to find the file. Failures report the path the caller passed in, successes
                // the current one.
                if (!replies[k].isSuccess())
                    outcome[i] = DateSyncResult::failed(replies[k].errorText(), paths[i]);
                else
                    paths[i] = HostCalls::renamedPath(replies[k], renames[k].second);
            }
        } catch (const std::exception &e) {
            // An exception leaves no replies to tell the files apart, so every file queued for
            // renaming counts as failed; those that needed no rename carry on.
            for (const qsizetype i : renamed)
                outcome[i] = DateSyncResult::failed(failureText(e), shifting[i].file.path());
        }
    }

    QStringList photos;
    QList<qsizetype> photoIndex;
    for (qsizetype i = 0; i < shifting.size(); ++i) {
        if (!outcome[i] && shifting[i].writesExif) {
            photos.append(paths[i]);
            photoIndex.append(i);
        }
    }
    if (!photos.isEmpty()) {
        ExifService exif;
        QCoro::Task<QList<ExifWriteResult>> writing =
            exif.shiftDatesGroup(step, photos, seconds, zone);
        const QList<ExifWriteResult> written = co_await writing;
        for (qsizetype k = 0; k < photoIndex.size(); ++k) {
            const qsizetype i = photoIndex[k];
            // A photo whose EXIF write failed must not reach the file time step, or its times
            // would disagree with the dates inside it.
            if (!written[k].success())
                outcome[i] = DateSyncResult::failed(DateService::exifFailure(written[k]),
                                                    shifting[i].file.path());
        }
    }

    // Other files move the times they have now, read afresh: the modified time
    // to the nanosecond, the created one as the listing shows it.
    QStringList others;
    QList<qsizetype> otherIndex;
    for (qsizetype i = 0; i < shifting.size(); ++i) {
        if (!outcome[i] && !shifting[i].writesExif) {
            others.append(paths[i]);
            otherIndex.append(i);
        }
    }
    QList<QVariant> otherDates;
    if (!others.isEmpty()) {
        try {
            const ChannelReply read = co_await HostCalls::getFileDatesBatch(others);
            // A failed read is not an error for the files: the list stays empty and the times held
            // in the preview are shifted instead.
            if (read.isSuccess())
                otherDates = read.value().toList();
        } catch (const std::exception &) {
        }
    }
    QHash<qsizetype, QVariantMap> nowOf;
    // Bounded by the shorter list, so a file without an entry falls back to its preview times as
    // well.
    for (qsizetype k = 0; k < otherIndex.size() && k < otherDates.size(); ++k)
        nowOf.insert(otherIndex[k], otherDates[k].toMap());

    // Last, because the EXIF rewrite changes the modified time. A photo's times
    // become its new capture time; other files keep the gap between theirs.
    QList<HostCalls::DatesChange> dating;
    QList<qsizetype> dated;
    for (qsizetype i = 0; i < shifting.size(); ++i) {
        if (outcome[i])
            continue;
        const DateShiftPreview &preview = shifting[i];
        if (preview.writesExif) {
            // Needs newCapture to be set, as preview() does for each file it does not skip.
            const QDateTime instant = preview.newCapture->instant();
            dating.append({paths[i], instant, instant});
        } else {
            HostCalls::DatesChange change{paths[i], preview.file.created().addSecs(seconds),
                                          preview.file.modified().addSecs(seconds)};
            const QVariantMap now = nowOf.value(i);
            bool exact = false;
            const qint64 modifiedNs =
                now.value(QStringLiteral("modifiedNs")).toLongLong(&exact);
            // Whole seconds are added in nanoseconds, so the fraction survives:
            // 1700000000123456789 moved by 3600 becomes 1700003600123456789. Without a readable
            // number, only the preview's shifted time is sent.
            if (exact)
                change.modifiedNs = modifiedNs + seconds * 1000000000;
            const QVariant created = now.value(QStringLiteral("created"));
            // The created time may be missing or null even when the modified one was read, so each
            // falls back on its own.
            if (created.isValid() && !created.isNull())
                change.created = QDateTime::fromMSecsSinceEpoch(
                                     qint64(created.toDouble()), Qt::UTC)
                                     .addSecs(seconds);
            dating.append(change);
        }
        dated.append(i);
    }
    if (!dating.isEmpty()) {
        try {
            const QList<ChannelReply> replies =
                co_await HostCalls::setFileDatesBatch(step, dating);
            // Needs one reply per request, in the same order.
            for (qsizetype k = 0; k < dated.size(); ++k) {
                const qsizetype i = dated[k];
                outcome[i] = replies[k].isSuccess()
                    ? DateSyncResult::succeeded(paths[i])
                    : DateSyncResult::failed(replies[k].errorText(), shifting[i].file.path());
            }
        } catch (const std::exception &e) {
            for (const qsizetype i : dated)
                outcome[i] = DateSyncResult::failed(failureText(e), shifting[i].file.path());
        }
    }

    QList<DateSyncResult> results;
    results.reserve(shifting.size());
    // Each outcome is set by now: a file either failed earlier or was queued in `dating`, where
    // both the replies and the exception path give it one.
    for (const std::optional<DateSyncResult> &result : std::as_const(outcome))
        results.append(*result);
    co_return results;
}

} // namespace tarvik
