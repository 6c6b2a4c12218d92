// The home screen's single-file actions: rename, move to the Trash, rotate, open.

#include "screens/home_screen.h"

#include "services/exif_service.h"
#include "services/host_calls.h"
#include "services/image_rotator.h"
#include "services/native_channel.h"
#include "services/preferences_service.h"
#include "services/thumbnail_loader.h"
#include "views/notification_bar.h"

#include <QFileInfo>
#include <QPixmapCache>

// Uses the file model's own rule, so a title written after a rename loses the same prefix that
// FileItem recognises.
QString HomeScreen::stripDatePrefix(const QString &text)
{
    return FileItem::stripDatePrefixFrom(text);
}

// Renames a file within its folder. The name is checked first, then the host renames, the title
// metadata follows if the settings ask for it, and the folder is listed again with the renamed
// file selected.
QCoro::Task<> HomeScreen::onRenameFile(const FileItem &itemArgument, const QString &nameArgument)
{
    const FileItem item = itemArgument; // the caller's may be gone after the first await
    const QString newName = nameArgument;
    // Becomes null if the screen is destroyed during an await, so each co_await below is followed
    // by a check before a member is touched.
    QPointer<HomeScreen> self(this);
    // A name with a slash would move the file into another folder (or fail with a
    // confusing message); a bare "." or ".." names a folder. Neither is a rename.
    if (newName.isEmpty() || newName.contains(QLatin1Char('/')) || newName == QStringLiteral(".")
        || newName == QStringLiteral("..")) {
        notifyFailure(QStringLiteral("Rename failed: "),
                      ChannelReply::error(QStringLiteral("RENAME_ERROR"),
                                          QStringLiteral("Invalid file name \"%1\"").arg(newName))
                          .errorText());
        co_return;
    }
    const QString newPath = HostCalls::siblingPath(item.path(), newName);
    if (newPath == item.path())
        co_return;
    // On a case-insensitive disk, renaming "Photo.jpg" to "photo.jpg" finds the target already
    // there, because it is the same file. A change of case alone therefore skips the check for an
    // existing file.
    const bool caseOnly = newPath.toLower() == item.path().toLower();
    if (!caseOnly && QFileInfo(newPath).isFile()) {
        m_notification->showMessage(QStringLiteral("A file named \"") + newName
                                    + QStringLiteral("\" already exists"));
        co_return;
    }

    const ChannelReply reply = co_await HostCalls::renameFile(item.path(), newPath);
    if (!self)
        co_return;
    if (!reply.isSuccess()) {
        notifyFailure(QStringLiteral("Rename failed: "), reply.errorText());
        co_return;
    }
    // The metadata and the selection below use the path derived from the host's reply, not simply
    // the one asked for.
    const QString renamed = HostCalls::renamedPath(reply, newPath);
    if (preferencesService().writeExifTitleCaption() && item.isImage()) {
        const QString extension = FileItem::extensionOf(newName);
        // The extension's length is cut from the end first, then the date prefix from what
        // remains.
        const QString title = stripDatePrefix(newName.left(newName.size() - extension.size()));
        ExifService exif;
        const std::optional<QString> noCaption;
        co_await exif.writeImageMetadata(renamed, title, noCaption); // ignores what it cannot write
        if (!self)
            co_return;
    }
    if (m_currentPath) {
        QCoro::Task<> navigation = navigateTo(*m_currentPath);
        co_await navigation;
        if (!self)
            co_return;
        // Comes after the re-listing, since the listing before it holds the old path.
        selectOnly(renamed);
    }
}

// Asks the host to move the item to the Trash. A failure is reported and leaves the listing as it
// was; success lists the folder again.
QCoro::Task<> HomeScreen::onDeleteFile(const FileItem &itemArgument)
{
    const FileItem item = itemArgument;
    QPointer<HomeScreen> self(this);
    QCoro::Task<ChannelReply> call =
        NativeChannel::instance().call(QStringLiteral("moveToTrash"), item.path());
    const ChannelReply reply = co_await call;
    if (!self)
        co_return;
    if (!reply.isSuccess()) {
        notifyFailure(QStringLiteral("Failed to move to Trash: "), reply.errorText());
        co_return;
    }
    if (m_currentPath) {
        QCoro::Task<> navigation = navigateTo(*m_currentPath);
        co_await navigation;
    }
}

// Rotates an image in place. The turned bytes are prepared and the file's dates read before the
// write, so a failure in either leaves the file as it was. Lost metadata is then written back, the
// dates restored and the previews dropped.
QCoro::Task<> HomeScreen::onRotateFile(const FileItem &itemArgument, bool clockwise)
{
    const FileItem item = itemArgument;
    QPointer<HomeScreen> self(this);
    const QString failed = QStringLiteral("Rotate failed: ");
    const ImageRotator::Prepared turned = co_await ImageRotator::prepare(item.path(), clockwise);
    if (!self)
        co_return;
    switch (turned.status) {
    case ImageRotator::Status::NotDecodable:
        m_notification->showMessage(QStringLiteral("Could not decode image"),
                                    NotificationBar::singleFailureMs, false);
        co_return;
    case ImageRotator::Status::NoEncoder:
        notifyFailure(failed, QStringLiteral("%1 images cannot be written back")
                                  .arg(QString::fromLatin1(turned.format).toUpper()));
        co_return;
    case ImageRotator::Status::Failed:
        notifyFailure(failed, turned.error);
        co_return;
    // Ready alone goes on to the write; the other cases report their reason and return.
    case ImageRotator::Status::Ready:
        break;
    }

    // The file's own dates, before anything is written.
    const ChannelReply dates = co_await HostCalls::getFileDates(item.path());
    if (!self)
        co_return;
    // Without the dates there would be nothing to restore after the write, so the rotation stops
    // here.
    if (!dates.isSuccess()) {
        notifyFailure(failed, dates.errorText());
        co_return;
    }

    const AtomicFile::Result written = co_await ImageRotator::write(item.path(), turned.bytes);
    if (!self)
        co_return;
    if (!written.ok) {
        notifyFailure(failed, written.error);
        co_return;
    }

    // When the new bytes already carry the metadata, this is skipped; otherwise the date taken and
    // the position are written back, each only if the image had one.
    if (!turned.metadataCarried) {
        ExifService exif;
        if (turned.dateTaken)
            co_await exif.writeDates(item.path(), *turned.dateTaken);
        if (turned.gpsLocation)
            co_await exif.writeGpsLocation(item.path(), *turned.gpsLocation);
        if (!self)
            co_return;
    }

    // After the EXIF writes, which move the modification time.
    const QVariantMap before = dates.value().toMap();
    if (!before.isEmpty()) {
        QVariantMap args{{QStringLiteral("path"), item.path()}};
        // Null or absent dates are left out of the call: with only "modified" known, the arguments
        // are the path and "modified".
        for (const char *key : {"created", "modified"}) {
            const QVariant value = before.value(QLatin1String(key));
            if (value.isValid() && !value.isNull())
                args.insert(QLatin1String(key), value);
        }
        QCoro::Task<ChannelReply> call =
            NativeChannel::instance().call(QStringLiteral("setFileDates"), args);
        const ChannelReply restored = co_await call;
        if (!self)
            co_return;
        if (!restored.isSuccess()) {
            notifyFailure(failed, restored.errorText());
            co_return;
        }
    }

    // The path is unchanged after a rotation, so pictures cached under it would still show the old
    // orientation.
    QPixmapCache::clear();
    m_thumbnails->forget(item.path());
    m_thumbnails->clear();
    // Raised before the redraw, so that the redraw already sees the new number.
    ++m_previewRevision;
    redraw();
    if (m_currentPath) {
        QCoro::Task<> navigation = navigateTo(*m_currentPath);
        co_await navigation;
        if (!self)
            co_return;
        selectOnly(item.path());
    }
}

// Folders open inside the screen; other items are handed to the host, and its reply is not
// awaited.
void HomeScreen::onFileOpened(const FileItem &item)
{
    if (item.isDirectory()) {
        navigateTo(item.path());
        return;
    }
    // Opening is the desktop's business; a failure shows nothing.
    NativeChannel::instance().call(QStringLiteral("revealInFinder"), item.path());
}
