#pragma once

#include <QString>
#include <QTemporaryDir>

// A small exFAT file system in an image file, mounted through FUSE (exfat-fuse)
// for the life of the object: the file system of a camera's card or a USB disk.
// Where the machine cannot mount one (tools missing, no /dev/fuse, no right to
// mount), isMounted() is false and skipReason() says why.
class ExfatImage
{
public:
    explicit ExfatImage(bool readOnly = false);
    ~ExfatImage();
    ExfatImage(const ExfatImage &) = delete;
    ExfatImage &operator=(const ExfatImage &) = delete;

    bool isMounted() const { return m_mounted; }
    QString skipReason() const { return m_skipReason; }
    // The top of the mounted file system.
    QString mountPoint() const { return m_dir.filePath(QStringLiteral("card")); }

    // Mounts it again, read-only or not (a card's lock switch moved).
    bool remount(bool readOnly);

private:
    bool mount(bool readOnly);
    void unmount();

    QTemporaryDir m_dir;
    QString m_image;
    QString m_loopDevice;
    bool m_mounted = false;
    QString m_skipReason;
};
