/*
 * Builds an exFAT image in a temporary folder and mounts it through FUSE, using command-line tools
 * for each step. The constructor goes from checks to image to format to mount, and the first step
 * that fails leaves its reason in m_skipReason and ends the work. Remounting keeps the image, so
 * its files survive, and the destructor undoes the mount before the temporary folder goes.
 */
#include "support/exfat_image.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <fcntl.h>
#include <unistd.h>

namespace {

const QStringList systemFolders{QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"),
                                QStringLiteral("/usr/bin"), QStringLiteral("/bin")};

QString tool(const QString &name)
{
    // The PATH comes first; the fixed folders catch administration tools, since an ordinary user's
    // PATH often lacks the sbin folders.
    QString found = QStandardPaths::findExecutable(name);
    return found.isEmpty() ? QStandardPaths::findExecutable(name, systemFolders) : found;
}

// Runs a tool to its end; its error output, or nothing when it succeeded.
std::optional<QString> run(const QString &program, const QStringList &arguments,
                           QByteArray *out = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        const QString err = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        // A program that never started has written no error output, so QProcess's own description
        // stands in.
        return program + QStringLiteral(": ")
               + (err.isEmpty() ? process.errorString() : err);
    }
    if (out)
        *out = process.readAllStandardOutput();
    return std::nullopt;
}

} // namespace

ExfatImage::ExfatImage(bool readOnly)
{
    const QString mkfs = tool(QStringLiteral("mkfs.exfat"));
    if (mkfs.isEmpty() || tool(QStringLiteral("mount.exfat-fuse")).isEmpty()) {
        m_skipReason = QStringLiteral("exfatprogs or exfat-fuse is not installed");
        return;
    }
    // Opened only to learn whether this user may use FUSE, and closed again at once; the mount
    // tool opens its own.
    const int fuse = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (fuse < 0) {
        m_skipReason = QStringLiteral("/dev/fuse cannot be opened: ")
                       + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    ::close(fuse);
    m_image = m_dir.filePath(QStringLiteral("card.img"));
    QFile image(m_image);
    // 32 << 20 is 33554432 bytes, or 32 MiB. Resizing sets the length without writing any data.
    if (!image.open(QIODevice::WriteOnly) || !image.resize(32 << 20)) {
        m_skipReason = QStringLiteral("no room for the image: ") + image.errorString();
        return;
    }
    image.close();
    if (const auto failed = run(mkfs, {m_image})) {
        m_skipReason = *failed;
        return;
    }
    QDir().mkpath(mountPoint());
    mount(readOnly);
}

ExfatImage::~ExfatImage()
{
    // The order counts: the loop device can be detached only once nothing is mounted from it, and
    // m_dir deletes its folder after this body, when the file system must no longer be there.
    unmount();
    if (!m_loopDevice.isEmpty())
        run(tool(QStringLiteral("losetup")), {QStringLiteral("-d"), m_loopDevice});
}

bool ExfatImage::remount(bool readOnly)
{
    unmount();
    return mount(readOnly);
}

bool ExfatImage::mount(bool readOnly)
{
    const QString mounter = tool(QStringLiteral("mount.exfat-fuse"));
    QStringList options;
    if (readOnly)
        options << QStringLiteral("-o") << QStringLiteral("ro");
    // An image file is mounted directly where FUSE allows; the superuser's mount
    // asks for a block device, which a loop device gives.
    std::optional<QString> failed = run(mounter, options + QStringList{m_image, mountPoint()});
    // Only the superuser gets this second try. The loop device is kept in m_loopDevice, so a later
    // remount reuses it instead of attaching another; losetup prints its name with a line end,
    // which trimmed() removes.
    if (failed && ::geteuid() == 0) {
        QByteArray device;
        if (m_loopDevice.isEmpty()
            && !run(tool(QStringLiteral("losetup")),
                    {QStringLiteral("-f"), QStringLiteral("--show"), m_image}, &device))
            m_loopDevice = QString::fromLocal8Bit(device).trimmed();
        if (!m_loopDevice.isEmpty())
            failed = run(mounter, options + QStringList{m_loopDevice, mountPoint()});
    }
    m_mounted = !failed;
    if (failed)
        m_skipReason = QStringLiteral("cannot mount an exFAT image here (") + *failed
                       + QLatin1Char(')');
    return m_mounted;
}

void ExfatImage::unmount()
{
    if (!m_mounted)
        return;
    m_mounted = false;
    const QString fusermount = tool(QStringLiteral("fusermount3")).isEmpty()
                                   ? tool(QStringLiteral("fusermount"))
                                   : tool(QStringLiteral("fusermount3"));
    // run() returns a value only on failure, so umount is used when fusermount is missing or did
    // not succeed.
    if (fusermount.isEmpty() || run(fusermount, {QStringLiteral("-u"), mountPoint()}))
        run(tool(QStringLiteral("umount")), {mountPoint()});
}
