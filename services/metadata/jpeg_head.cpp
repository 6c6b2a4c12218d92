#include "services/metadata/jpeg_head.h"

#include "services/metadata/jpeg_markers.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tarvik {

namespace {

using namespace jpeg;

class Fd
{
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Reads at `offset` until `want` bytes are there or the file ends; false on an error.
bool readAt(int fd, QByteArray &into, qint64 offset, qint64 want)
{
    const qsizetype had = into.size();
    into.resize(had + want);
    qint64 got = 0;
    while (got < want) {
        const ssize_t n = ::pread(fd, into.data() + had + got, size_t(want - got), offset + got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        got += n;
    }
    into.resize(had + got);
    return true;
}

struct Segment
{
    uchar marker = 0;
    qint64 start = 0;   // the marker's 0xFF
    qint64 payload = 0; // just past the two length bytes
    qint64 end = 0;     // just past the segment
};

// Walks the segments in `head`; `visit` sees each one with a length. Returns the
// offset just past the scan header, 0 when the structure is broken, or -1 when
// more bytes are needed to go on, with `needed` set to how many in all.
template<typename Visit>
qint64 walk(const QByteArray &head, qint64 &needed, Visit visit)
{
    const auto *bytes = reinterpret_cast<const uchar *>(head.constData());
    const qint64 size = head.size();
    qint64 at = 2;
    for (;;) {
        if (at >= size) {
            needed = at + 1;
            return -1;
        }
        if (bytes[at] != markerPrefix)
            return 0;
        qint64 markerAt = at + 1;
        while (markerAt < size && bytes[markerAt] == markerPrefix) // fill bytes
            ++markerAt;
        if (markerAt + 2 >= size) {
            needed = markerAt + 3;
            return -1;
        }
        const uchar marker = bytes[markerAt];
        if (isStandalone(marker)) {
            at = markerAt + 1;
            continue;
        }
        if (marker == soi || marker == eoi || marker == 0x00)
            return 0;
        const int length = (bytes[markerAt + 1] << 8) | bytes[markerAt + 2];
        if (length < 2)
            return 0;
        Segment segment{marker, markerAt - 1, markerAt + 3, markerAt + 1 + length};
        if (segment.end > size) {
            needed = segment.end;
            return -1;
        }
        if (marker == sos)
            return segment.end;
        visit(segment);
        at = segment.end;
    }
}

} // namespace

std::optional<QByteArray> JpegHead::read(const QString &path)
{
    const Fd fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY
                                                                | O_NONBLOCK));
    if (fd.get() < 0)
        return std::nullopt;
    QByteArray head;
    if (!readAt(fd.get(), head, 0, firstRead) || head.size() < 2
        || uchar(head[0]) != markerPrefix || uchar(head[1]) != soi)
        return std::nullopt;
    for (;;) {
        qint64 needed = 0;
        const qint64 end = walk(head, needed, [](const Segment &) {});
        if (end > 0) {
            head.truncate(end);
            return head;
        }
        // A broken structure, or a file that ended before its scan.
        if (end == 0 || head.size() < firstRead || needed > maxHead)
            return std::nullopt;
        // Read on in large steps, so a big head costs few reads.
        const qint64 want = std::max<qint64>(needed - head.size(), head.size());
        const qsizetype had = head.size();
        if (!readAt(fd.get(), head, had, std::min(want, maxHead - had + 1)) || head.size() == had)
            return std::nullopt;
    }
}

JpegHead::Blocks JpegHead::blocks(const QByteArray &head)
{
    static const QByteArray photoshopId("Photoshop 3.0\0", 14);
    static const QByteArray xmpId("http://ns.adobe.com/xap/1.0/\0", 29);
    Blocks blocks;
    bool xmpFound = false;
    qint64 needed = 0;
    walk(head, needed, [&](const Segment &segment) {
        const QByteArrayView payload(head.constData() + segment.payload,
                                     segment.end - segment.payload);
        if (segment.marker == app13 && payload.startsWith(photoshopId)) {
            blocks.photoshop += payload.sliced(photoshopId.size());
        } else if (segment.marker == app1 && !xmpFound && payload.startsWith(xmpId)) {
            xmpFound = true;
            blocks.xmp = payload.sliced(xmpId.size()).toByteArray();
        }
    });
    return blocks;
}

} // namespace tarvik
