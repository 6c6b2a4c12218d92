#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstring>
#include <optional>

namespace tarvik {

// The system's own text for an errno value, in the user's language. The GNU
// strerror_r is used because the host answers calls on a worker thread.
inline QString systemErrorText(int err)
{
    char buffer[256];
    return QString::fromLocal8Bit(::strerror_r(err, buffer, sizeof buffer));
}

// The bytes the kernel sees for a path. A path holding a NUL character would be
// cut short by every system call and so name a different item: it is refused.
inline std::optional<QByteArray> nativePath(const QString &path)
{
    if (path.contains(QChar(u'\0')))
        return std::nullopt;
    return QFile::encodeName(path);
}

} // namespace tarvik
