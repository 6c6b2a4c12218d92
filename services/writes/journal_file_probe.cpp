#include "services/writes/journal_file_probe.h"

#include "services/writes/atomic_file.h"
#include "services/writes/modified_time.h"

#include <QFile>

#include <QBuffer>

#include <xxhash.h>
#if defined(__x86_64__)
// The library picks the widest vector unit of the processor at run time: two to
// three times the speed of its portable code.
#include <xxh_x86dispatch.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace tarvik {

namespace {

constexpr qint64 nsPerSecond = 1000000000;
constexpr qint64 chunkSize = 1 << 20;

// Whether a file shows the modification time that was set on it: to the
// nanosecond, or cut to the grain of a coarser file system (NTFS's 100 ns, a
// microsecond, a millisecond, exFAT's 10 ms, a second as FUSE's exFAT keeps it,
// FAT's two seconds). A time rounded elsewhere is another time.
bool sameModifiedTime(qint64 current, qint64 expected)
{
    if (current == expected)
        return true;
    for (const qint64 grain : {qint64(100), qint64(1000), qint64(1000000), qint64(10000000),
                               nsPerSecond, 2 * nsPerSecond}) {
        qint64 cut = expected - expected % grain;
        if (expected % grain < 0)
            cut -= grain;
        if (current == cut)
            return true;
    }
    return false;
}

int readCreatedRecord(const QByteArray &native, JournalFileState &state)
{
    char value[256];
    // Links are not followed, but for the descriptor of our own replacement.
    const ssize_t len = native.startsWith("/proc/self/fd/")
        ? ::getxattr(native.constData(), AtomicFile::createdAttribute, value, sizeof value)
        : ::lgetxattr(native.constData(), AtomicFile::createdAttribute, value, sizeof value);
    state.createdKnown = true;
    if (len >= 0) {
        state.createdRecord = QByteArray(value, len);
        return 0;
    }
    state.createdRecord.reset();
    // No record, or a file system without user attributes: both mean "none".
    if (errno == ENODATA || errno == ENOTSUP || errno == EPERM)
        return 0;
    return errno;
}

// Every file Tarvik changes is read and fingerprinted twice (before and after), so
// the fingerprint must cost far less than the write itself: XXH3 runs at memory
// speed, where a cryptographic hash took longer than the whole batch of writes. It
// guards against changes and damage, not against an attacker, who could write the
// files directly anyway.
class Digest
{
public:
    Digest() : m_state(XXH3_createState()) { XXH3_128bits_reset(m_state); }
    ~Digest() { XXH3_freeState(m_state); }
    Digest(const Digest &) = delete;
    Digest &operator=(const Digest &) = delete;

    void add(const QByteArray &bytes)
    {
        XXH3_128bits_update(m_state, bytes.constData(), size_t(bytes.size()));
    }
    QString hex() const { return toHex(XXH3_128bits_digest(m_state)); }

    static QString toHex(XXH128_hash_t hash)
    {
        XXH128_canonical_t canonical;
        XXH128_canonicalFromHash(&canonical, hash);
        return QString::fromLatin1(
            QByteArray(reinterpret_cast<const char *>(canonical.digest), sizeof canonical.digest)
                .toHex());
    }

private:
    XXH3_state_t *m_state;
};

// Feeds `length` bytes (-1: to the end) from the file's current position to
// `whole`, and to `part` when given.
bool feed(QFile &file, qint64 length, Digest &whole, Digest *part)
{
    while (length != 0) {
        const QByteArray chunk = file.read(length < 0 ? chunkSize : std::min(length, chunkSize));
        if (chunk.isEmpty())
            return length < 0 && file.error() == QFileDevice::NoError;
        whole.add(chunk);
        if (part)
            part->add(chunk);
        if (length > 0)
            length -= chunk.size();
    }
    return true;
}

// A replacement Tarvik is writing, named by its open descriptor: that link is
// ours and leads to the file itself.
bool isOwnDescriptor(const QString &path)
{
    return path.startsWith(QLatin1String("/proc/self/fd/"));
}

// Opens a file the journal names for reading: never through a link and never
// anything but a regular file, whose open() or read() could wait forever (a pipe)
// or never end (a device). Returns 0 or the reason.
int openRegular(const QString &path, QFile &file)
{
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_NONBLOCK | O_CLOEXEC
                              | (isOwnDescriptor(path) ? 0 : O_NOFOLLOW));
    if (fd < 0)
        return errno;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return JournalFileProbe::notRegularFile;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return EIO;
    }
    return 0;
}

} // namespace

int JournalFileProbe::openForReading(const QString &path, QFile &file)
{
    return openRegular(path, file);
}

int JournalFileProbe::probe(const QString &path, JournalFileState &state)
{
    const QByteArray native = QFile::encodeName(path);
    struct statx stx {};
    // A link met here is described as itself, never followed: one that took a
    // file's place shows as another file.
    if (::statx(AT_FDCWD, native.constData(), isOwnDescriptor(path) ? 0 : AT_SYMLINK_NOFOLLOW,
                STATX_BASIC_STATS | STATX_BTIME, &stx)
        != 0)
        return errno;
    state.path = path;
    state.device = (quint64(stx.stx_dev_major) << 32) | stx.stx_dev_minor;
    state.inode = stx.stx_ino;
    state.size = qint64(stx.stx_size);
    state.modifiedNs = qint64(stx.stx_mtime.tv_sec) * nsPerSecond + stx.stx_mtime.tv_nsec;
    if (stx.stx_mask & STATX_BTIME)
        state.birthNs = qint64(stx.stx_btime.tv_sec) * nsPerSecond + stx.stx_btime.tv_nsec;
    else
        state.birthNs.reset();
    return readCreatedRecord(native, state);
}

int JournalFileProbe::probeWithDigest(const QString &path, JournalFileState &state)
{
    if (const int err = probe(path, state); err != 0)
        return err;
    QFile file;
    if (const int err = openRegular(path, file); err != 0)
        return err;
    state.headSize = jpegHeadSize(file);
    Digest whole;
    Digest tail;
    if (!file.seek(0) || (state.headSize >= 0 && !feed(file, state.headSize, whole, nullptr)))
        return EIO;
    if (!feed(file, -1, whole, state.headSize >= 0 ? &tail : nullptr))
        return EIO;
    state.hash = whole.hex();
    state.tailHash = state.headSize >= 0 ? tail.hex() : QString();
    return 0;
}

int JournalFileProbe::probeWithContent(const QString &path, JournalFileState &state,
                                       QByteArray &bytes)
{
    if (const int err = probe(path, state); err != 0)
        return err;
    QFile file;
    if (const int err = openRegular(path, file); err != 0)
        return err;
    bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return EIO;
    fingerprint(bytes, state);
    return 0;
}

void JournalFileProbe::fingerprint(const QByteArray &bytes, JournalFileState &state)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    state.headSize = jpegHeadSize(buffer);
    state.hash = digest(bytes);
    state.tailHash = state.headSize >= 0
        ? Digest::toHex(XXH3_128bits(bytes.constData() + state.headSize,
                                     size_t(bytes.size() - state.headSize)))
        : QString();
}

qint64 JournalFileProbe::jpegHeadSize(const QString &path)
{
    QFile file;
    if (openRegular(path, file) != 0)
        return -1;
    return jpegHeadSize(file);
}

qint64 JournalFileProbe::jpegHeadSize(QIODevice &file)
{
    uchar buf[4];
    if (!file.seek(0) || file.read(reinterpret_cast<char *>(buf), 2) != 2 || buf[0] != 0xFF
        || buf[1] != 0xD8)
        return -1;
    // Segments up to the first scan each carry their own length.
    for (;;) {
        const qint64 at = file.pos();
        if (file.read(reinterpret_cast<char *>(buf), 2) != 2 || buf[0] != 0xFF)
            return -1;
        uchar marker = buf[1];
        qint64 markerAt = at;
        while (marker == 0xFF) { // fill bytes
            markerAt = file.pos() - 1;
            if (!file.getChar(reinterpret_cast<char *>(&marker)))
                return -1;
        }
        if (marker == 0xDA)
            return markerAt;
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        if (marker == 0xD9)
            return -1;
        if (file.read(reinterpret_cast<char *>(buf), 2) != 2)
            return -1;
        const int length = (buf[0] << 8) | buf[1];
        // A segment running past the end is damage (and a buffer warns of the seek).
        if (length < 2 || file.pos() + length - 2 > file.size()
            || !file.seek(file.pos() + length - 2))
            return -1;
    }
}

QByteArray JournalFileProbe::readBytes(const QString &path, qint64 offset, qint64 length,
                                       bool &ok)
{
    ok = false;
    QFile file;
    if (openRegular(path, file) != 0 || !file.seek(offset))
        return {};
    const QByteArray bytes = length < 0 ? file.readAll() : file.read(length);
    if (file.error() != QFileDevice::NoError || (length >= 0 && bytes.size() != length))
        return {};
    ok = true;
    return bytes;
}

QString JournalFileProbe::digest(const QByteArray &bytes)
{
    return Digest::toHex(XXH3_128bits(bytes.constData(), size_t(bytes.size())));
}

int JournalFileProbe::restoreDates(const QString &path, const JournalFileState &state,
                                   bool newFile)
{
    const QByteArray native = QFile::encodeName(path);
    JournalFileState now;
    // A file written anew has a new birth time, which Linux cannot set: the
    // creation record carries the old one, as it does for a date Tarvik sets.
    JournalFileState wanted = state;
    if (newFile && state.createdKnown && !state.createdRecord && state.birthNs
        && probe(path, now) == 0 && now.birthNs
        && *now.birthNs / 1000000 != *state.birthNs / 1000000) {
        wanted.createdRecord = QByteArray::number(*state.birthNs / 1000000);
    }
    return setDates(native, wanted);
}

int JournalFileProbe::setDates(const QByteArray &native, const JournalFileState &state)
{
    // Dates are put on the file itself, never through a link that took its place.
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0)
        return errno;
    if (S_ISLNK(st.st_mode))
        return ELOOP;
    if (state.modifiedNs) {
        qint64 seconds = *state.modifiedNs / nsPerSecond;
        qint64 rest = *state.modifiedNs % nsPerSecond;
        if (rest < 0) {
            rest += nsPerSecond;
            seconds -= 1;
        }
        struct timespec modified {};
        modified.tv_sec = time_t(seconds);
        modified.tv_nsec = long(rest);
        if (const int err = ModifiedTime::set(native, modified); err != 0)
            return err;
    }
    if (state.createdKnown) {
        if (state.createdRecord) {
            if (::setxattr(native.constData(), AtomicFile::createdAttribute,
                           state.createdRecord->constData(), size_t(state.createdRecord->size()),
                           0)
                    != 0) {
                if (errno != ENOTSUP)
                    return errno;
            } else {
                AtomicFile::markCreatedRecords(native);
            }
        } else if (::removexattr(native.constData(), AtomicFile::createdAttribute) != 0
                   && errno != ENODATA && errno != ENOTSUP) {
            return errno;
        }
    }
    return 0;
}

std::optional<QString> JournalFileProbe::difference(const JournalFileState &current,
                                                    const JournalFileState &expected)
{
    // Undoing a later step puts a file back through a replacement, which has a new
    // inode, with its bytes and its modification time to the nanosecond. Another
    // inode with the very bytes, or with the same size and time, is still the file
    // this step left; another program's copy shows in its time or its content.
    const bool sameBytes = !expected.hash.isEmpty() && expected.hash == current.hash;
    const bool sameSizeAndTime = expected.size && current.size && *expected.size == *current.size
                                 && expected.modifiedNs && current.modifiedNs
                                 && sameModifiedTime(*current.modifiedNs, *expected.modifiedNs);
    if (!sameBytes && !sameSizeAndTime && expected.inode && current.inode
        && (*expected.inode != *current.inode || expected.device != current.device))
        return QStringLiteral("it was replaced by another file since");
    if (expected.size && current.size && *expected.size != *current.size)
        return QStringLiteral("it was changed since (its size differs)");
    if (expected.modifiedNs && current.modifiedNs
        && !sameModifiedTime(*current.modifiedNs, *expected.modifiedNs))
        return QStringLiteral("it was changed since (its modification time differs)");
    if (!expected.hash.isEmpty() && !current.hash.isEmpty() && expected.hash != current.hash)
        return QStringLiteral("it was changed since (its content differs)");
    return std::nullopt;
}

} // namespace tarvik
