#include "services/actions/file_operations.h"

#include "services/metadata/exif_service.h"
#include "services/platform/host_calls.h"
#include "services/images/image_rotator.h"
#include "services/writes/journal_step_scope.h"
#include "services/platform/preferences_service.h"

#include <QFileInfo>
#include <QVariantMap>

namespace tarvik {

namespace {

using Status = FileOperationResult::Status;

FileOperationResult renameFailed(const QString &text)
{
    return FileOperationResult::failed(Status::Failed,
                                       FileOperations::tr("Rename failed: %1").arg(text));
}

FileOperationResult rotateFailed(const QString &text)
{
    return FileOperationResult::failed(Status::Failed,
                                       FileOperations::tr("Rotate failed: %1").arg(text));
}

// A step after the turned picture was written failed: the file did change, so its
// path goes with the failure and the caller still shows the new picture.
FileOperationResult turnedButFailed(const QString &path, const QString &text)
{
    FileOperationResult result = FileOperationResult::failed(
        Status::Failed, FileOperations::tr("Turned “%1”, but %2")
                            .arg(QFileInfo(path).fileName(), text));
    result.path = path;
    return result;
}

QString quoted(const QString &name)
{
    return QStringLiteral("\u201C") + name + QStringLiteral("\u201D");
}

} // namespace

QString FileOperations::stripDatePrefix(const QString &text)
{
    return FileItem::stripDatePrefixFrom(text);
}

// The coroutines copy their reference arguments before the first suspension: the
// caller's may be gone by then, and GCC 12 miscounts the copies of by-value
// coroutine parameters.
QCoro::Task<FileOperationResult> FileOperations::rename(const FileItem &itemArgument,
                                                        const QString &nameArgument) const
{
    const FileItem item = itemArgument;
    const QString newName = nameArgument;
    // A name with a slash would move the file into another folder (or fail with a
    // confusing message); a bare "." or ".." names a folder. Neither is a rename.
    if (newName.isEmpty() || newName.contains(QLatin1Char('/')) || newName == QStringLiteral(".")
        || newName == QStringLiteral("..")) {
        co_return renameFailed(
            ChannelReply::error(QStringLiteral("RENAME_ERROR"),
                                QStringLiteral("Invalid file name \"%1\"").arg(newName))
                .errorText());
    }
    const QString newPath = HostCalls::siblingPath(item.path(), newName);
    if (newPath == item.path())
        co_return FileOperationResult{Status::Unchanged, item.path(), {}};
    const bool caseOnly = newPath.toLower() == item.path().toLower();
    if (!caseOnly && QFileInfo(newPath).isFile()) {
        co_return FileOperationResult::failed(
            Status::Refused,
            tr("A file named \"%1\" already exists").arg(newName));
    }

    // The rename and the title written with it are one step to undo.
    const JournalStepScope step(QStringLiteral("Rename ") + quoted(item.name())
                                + QStringLiteral(" to ") + quoted(newName));
    const ChannelReply reply = co_await HostCalls::renameFile(step.handle(), item.path(), newPath);
    if (!reply.isSuccess())
        co_return renameFailed(reply.errorText());
    const QString renamed = HostCalls::renamedPath(reply, newPath);
    if (preferencesService().writeExifTitleCaption() && item.isImage()) {
        const QString extension = FileItem::extensionOf(newName);
        const QString title = stripDatePrefix(newName.left(newName.size() - extension.size()));
        ExifService exif;
        const std::optional<QString> noCaption;
        // Ignores what it cannot write.
        co_await exif.writeImageMetadata(step.handle(), renamed, title, noCaption);
    }
    co_return FileOperationResult::succeeded(renamed);
}

QCoro::Task<FileOperationResult> FileOperations::moveToTrash(const FileItem &itemArgument) const
{
    const FileItem item = itemArgument;
    const JournalStepScope step(QStringLiteral("Move ") + quoted(item.name())
                                + QStringLiteral(" to the Trash"));
    QCoro::Task<ChannelReply> call = HostCalls::moveToTrash(step.handle(), item.path());
    const ChannelReply reply = co_await call;
    if (!reply.isSuccess()) {
        co_return FileOperationResult::failed(
            Status::Failed, tr("Failed to move to Trash: %1").arg(reply.errorText()));
    }
    co_return FileOperationResult::succeeded(item.path());
}

QCoro::Task<FileOperationResult> FileOperations::rotate(const FileItem &itemArgument,
                                                        JpegRotation::Turn turn,
                                                        bool tagOnly) const
{
    const FileItem item = itemArgument;
    const ImageRotator::Prepared turned =
        co_await ImageRotator::prepare(item.path(), turn, tagOnly);
    switch (turned.status) {
    case ImageRotator::Status::NotDecodable:
        co_return FileOperationResult::failed(Status::NotDecodable,
                                              tr("Could not decode image"));
    case ImageRotator::Status::NoEncoder:
        co_return rotateFailed(tr("%1 images cannot be written back")
                                   .arg(QString::fromLatin1(turned.format).toUpper()));
    case ImageRotator::Status::Failed:
        co_return rotateFailed(turned.error);
    case ImageRotator::Status::Ready:
        break;
    }

    // The file's own dates, before anything is written.
    const ChannelReply dates = co_await HostCalls::getFileDates(item.path());
    if (!dates.isSuccess())
        co_return rotateFailed(dates.errorText());

    // The turned picture, the EXIF put back and the dates are one step to undo.
    const JournalStepScope step(QStringLiteral("Rotate ") + quoted(item.name()));
    const AtomicFile::Result written = co_await ImageRotator::write(step.handle(), item.path(),
                                                                    turned.bytes);
    if (!written.ok)
        co_return rotateFailed(written.error);

    // The re-encode lost the photo's EXIF; put back what the reads need, and say
    // so when that fails rather than leave a photo without its date unnoticed. The
    // file dates are put back either way. A format that holds no EXIF of ours
    // gets none, and the message says what was lost.
    QString exifFailure;
    if (!turned.metadataCarried && !ExifService::writesExif(item.path())
        && (turned.dateTaken || turned.gpsLocation)) {
        exifFailure = tr("its EXIF data could not be kept");
    } else if (!turned.metadataCarried) {
        ExifService exif;
        if (turned.dateTaken) {
            const ExifWriteResult dated = co_await exif.writeDates(step.handle(), item.path(),
                                                              *turned.dateTaken);
            if (!dated.success())
                exifFailure = tr("EXIF dates not written: %1").arg(dated.error());
        }
        if (turned.gpsLocation) {
            const ExifWriteResult placed =
                co_await exif.writeGpsLocation(step.handle(), item.path(), *turned.gpsLocation);
            if (!placed.success() && exifFailure.isEmpty())
                exifFailure = tr("GPS position not written: %1").arg(placed.error());
        }
    }

    // After the EXIF writes, which move the modification time.
    const QVariantMap before = dates.value().toMap();
    if (!before.isEmpty()) {
        const auto instant = [&before](const char *key) -> std::optional<QDateTime> {
            const QVariant value = before.value(QLatin1String(key));
            if (!value.isValid() || value.isNull())
                return std::nullopt;
            return QDateTime::fromMSecsSinceEpoch(qint64(value.toDouble()));
        };
        const std::optional<QDateTime> created = instant("created");
        const std::optional<QDateTime> modified = instant("modified");
        QCoro::Task<QList<ChannelReply>> call = HostCalls::setFileDatesBatch(
            step.handle(), {{item.path(), created, modified, HostCalls::modifiedNs(dates)}});
        const ChannelReply restored = (co_await call).front();
        if (!restored.isSuccess())
            co_return turnedButFailed(item.path(), restored.errorText());
    }
    if (!exifFailure.isEmpty())
        co_return turnedButFailed(item.path(), exifFailure);
    co_return FileOperationResult::succeeded(item.path());
}

void FileOperations::open(const FileItem &item) const
{
    // Opening is the desktop's business; a failure shows nothing.
    HostCalls::revealInFinder(item.path());
}

void FileOperations::copyToClipboard(const FileItem &item) const
{
    HostCalls::copyToClipboard(item.path());
}

} // namespace tarvik
