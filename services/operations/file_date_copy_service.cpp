/*
 * Carries dates from one listed file to another in two stages: a plan fixes the shifted times,
 * then a coroutine applies it through the host calls and the EXIF service. The target's path is
 * kept in a variable between the steps, because a rename changes it and the later steps must
 * address the file by its new name. A failed step ends the work with a result that carries an
 * error text. The preview lines are built from the same plan and the same rename setting, and
 * change nothing on disk.
 */
#include "services/operations/file_date_copy_service.h"

#include "models/date_bucket.h"
#include "services/operations/date_service.h"
#include "services/platform/host_calls.h"
#include "services/platform/preferences_service.h"

#include <QFileInfo>

#include <exception>

namespace tarvik {

std::optional<FileDateCopyPlan> FileDateCopyService::plan(const QList<FileItem> &files,
                                                          const QString &sourcePath,
                                                          const QString &targetPath)
{
    const FileItem *source = nullptr;
    const FileItem *target = nullptr;
    // The first item with a matching path wins. One item can serve as both source and target when
    // the two paths are equal. The pointers refer into `files`, so they are used only while that
    // list is alive.
    for (const FileItem &item : files) {
        if (!source && item.path() == sourcePath)
            source = &item;
        if (!target && item.path() == targetPath)
            target = &item;
    }
    if (!source || !target)
        return std::nullopt;
    return plan(*source, *target, preferencesService().fileDateDragOffsetSeconds());
}

// Both times move by the same amount, so the gap between them stays: with 3600, a file created at
// 10:00 and modified at 10:05 gives 11:00 and 11:05.
FileDateCopyPlan FileDateCopyService::plan(const FileItem &source, const FileItem &target,
                                           qint64 offsetSeconds)
{
    return FileDateCopyPlan(source, target, source.created().addSecs(offsetSeconds),
                            source.modified().addSecs(offsetSeconds), offsetSeconds);
}

// The timestamps are set last because rewriting the file for EXIF would give it a new modified
// time. The plan is taken by value, so `target` below stays valid across every suspension.
QCoro::Task<FileDateCopyResult> FileDateCopyService::apply(JournalStepHandle step,
                                                           FileDateCopyPlan plan, ZoneChoice zone)
{
    const FileItem &target = plan.target();
    try {
        QString path = target.path();
        // The photo's own zone offset has to be read before anything is written. It stays empty
        // for a file without EXIF support and for a photo that names no zone.
        std::optional<int> existing;
        if (ExifService::writesExif(path)) {
            const std::optional<CaptureTime> old = co_await m_exif.readCaptureTime(path);
            existing = old ? old->offsetSeconds() : std::nullopt;
        }
        // The date prefix and the EXIF time both come from this one value, so they agree on the
        // day even when the instant falls on different days in different zones.
        const CaptureTime created = zone.atInstant(plan.newCreated(), existing);
        if (preferencesService().prependDate()) {
            const QDate day = created.date();
            const DateBucket bucket(day.year(), day.month(), day.day());
            const QString newName = DateService::datedName(target.name(), bucket, true);
            const QString newPath = HostCalls::siblingPath(target.path(), newName);
            const QFileInfo existing(newPath);
            // A taken name is not a failure here: the dates are still copied.
            if (newPath != path && !existing.exists() && !existing.isSymLink()) {
                const ChannelReply renamed = co_await HostCalls::renameFile(step, path, newPath);
                if (!renamed.isSuccess())
                    co_return FileDateCopyResult(target.path(), renamed.errorText());
                // From here on the steps use the path taken from the reply, not the old one.
                path = HostCalls::renamedPath(renamed, newPath);
            }
        }

        // EXIF receives the created time, not the modified one.
        if (ExifService::writesExif(path)) {
            // A photo that never said its zone gets the local time and no offset tag.
            const QDateTime when =
                zone.writtenOffset(created.date(), created.time(), existing)
                ? created.instant().toOffsetFromUtc(created.effectiveOffset())
                : QDateTime(created.date(), created.time());
            const ExifWriteResult written = co_await m_exif.writeDates(step, path, when);
            if (!written.success())
                co_return FileDateCopyResult(target.path(), DateService::exifFailure(written));
        }

        // The listing knows the source's modified time to the millisecond; the
        // copy takes it to the nanosecond, as long as it is still the one shown.
        std::optional<qint64> modifiedNs;
        const ChannelReply sourceDates = co_await HostCalls::getFileDates(plan.source().path());
        if (const std::optional<qint64> exact = HostCalls::modifiedNs(sourceDates)) {
            const qint64 shownMs = plan.source().modified().toMSecsSinceEpoch();
            // Division truncates toward zero, so negative times need one less to round down:
            // -1500000 ns gives -1, then -2 ms. Without this, times before 1970 with a fraction
            // would not equal the shown milliseconds.
            const qint64 exactMs = *exact / 1000000 - (*exact % 1000000 < 0 ? 1 : 0);
            if (exactMs == shownMs)
                modifiedNs = *exact + plan.offsetSeconds() * 1000000000;
        }
        // `modifiedNs` is empty when the host gave no exact time or the source has changed since
        // it was listed; the planned modified time is passed either way. One file is sent, so the
        // first reply is its own.
        QCoro::Task<QList<ChannelReply>> dating = HostCalls::setFileDatesBatch(
            step, {{path, plan.newCreated(), plan.newModified(), modifiedNs}});
        const ChannelReply dated = (co_await dating).front();
        if (!dated.isSuccess())
            co_return FileDateCopyResult(target.path(), dated.errorText());
        co_return FileDateCopyResult(path, std::nullopt);
    } catch (const std::exception &e) {
        co_return FileDateCopyResult(target.path(), QString::fromLocal8Bit(e.what()));
    }
}

QStringList FileDateCopyService::changes(const FileDateCopyPlan &plan)
{
    const FileItem &target = plan.target();
    QStringList lines;
    if (preferencesService().prependDate()) {
        const QDate day = plan.newCreated().toLocalTime().date();
        const QString newName = DateService::datedName(
            target.name(), DateBucket(day.year(), day.month(), day.day()), true);
        const QString newPath = HostCalls::siblingPath(target.path(), newName);
        if (newPath != target.path() && !QFileInfo::exists(newPath))
            lines << QStringLiteral("Renames it to \u201C%1\u201D").arg(newName);
    }
    if (ExifService::writesExif(target.path()))
        lines << QStringLiteral("Rewrites its EXIF dates (DateTimeOriginal, CreateDate, "
                                "ModifyDate and their zones) with the created time");
    return lines;
}

// Smaller units are dropped, not rounded: 5400 gives "+1 hour" and -90000 gives "-1 day". Zero
// gives "+0 second".
QString FileDateCopyService::formatOffset(qint64 seconds)
{
    const QString sign = seconds < 0 ? QStringLiteral("-") : QStringLiteral("+");
    // Negating in unsigned arithmetic keeps the smallest qint64 from overflowing, as its magnitude
    // does not fit in a qint64.
    const quint64 a = seconds < 0 ? quint64(0) - quint64(seconds) : quint64(seconds);
    if (a >= 86400)
        return sign + QString::number(a / 86400) + QStringLiteral(" day");
    if (a >= 3600)
        return sign + QString::number(a / 3600) + QStringLiteral(" hour");
    if (a >= 60)
        return sign + QString::number(a / 60) + QStringLiteral(" minute");
    return sign + QString::number(a) + QStringLiteral(" second");
}

} // namespace tarvik
