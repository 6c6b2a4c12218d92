/*
 * Carries extended attributes from a file given by path to one given by descriptor. It lists the
 * source's names, reads and sets them one by one, and last drops an ACL that only the target has.
 * A failure that is not tolerated ends the copy with its errno, and the attributes set before it
 * stay.
 */
#include "services/writes/file_attributes.h"

#include <cerrno>
#include <functional>
#include <sys/xattr.h>

namespace tarvik {

namespace {

constexpr const char *aclAccess = "system.posix_acl_access";
constexpr const char *aclDefault = "system.posix_acl_default";

// An attribute value or list; the size may grow between asking and reading.
bool readAll(const std::function<ssize_t(char *, size_t)> &read, QByteArray &out)
{
    for (int attempt = 0; attempt < 4; ++attempt) {
        // A size of 0 only asks for the length. If the value then grows from 10 to 14 bytes, the
        // second call fails with ERANGE and the next round asks again, up to four rounds.
        const ssize_t size = read(nullptr, 0);
        if (size < 0)
            return false;
        out.resize(size);
        const ssize_t got = read(out.data(), size_t(out.size()));
        if (got >= 0) {
            out.resize(got);
            return true;
        }
        if (errno != ERANGE)
            return false;
    }
    return false;
}

// Namespaces a process may be refused without losing what the user made: the
// kernel's and security modules' own, and trusted.* without the capability.
bool mayBeRefused(const QByteArray &name, int err)
{
    // Missing support is an error only for user.* and the ACLs; a refused permission is one except
    // for trusted.* and security.*.
    if (err == ENOTSUP || err == EOPNOTSUPP)
        return !name.startsWith("user.") && !name.startsWith("system.posix_acl");
    return (err == EPERM || err == EACCES)
           && (name.startsWith("trusted.") || name.startsWith("security."));
}

} // namespace

int FileAttributes::copy(const QByteArray &fromNative, int toFd)
{
    const char *from = fromNative.constData();
    QByteArray names;
    if (!readAll([from](char *buf, size_t size) { return ::llistxattr(from, buf, size); },
                 names))
        return (errno == ENOTSUP || errno == EOPNOTSUPP) ? 0 : errno;
    bool hadAcl = false;
    for (qsizetype at = 0; at < names.size();) {
        // Each name ends with a NUL: in a list of user.a and user.b the first ends at 6 and the
        // next starts at 7.
        const qsizetype end = names.indexOf('\0', at);
        const QByteArray name = names.mid(at, (end < 0 ? names.size() : end) - at);
        at = end < 0 ? names.size() : end + 1;
        if (name.isEmpty() || name == aclDefault) // a folder's, never a file's
            continue;
        hadAcl = hadAcl || name == aclAccess;
        QByteArray value;
        const char *key = name.constData();
        if (!readAll([from, key](char *buf, size_t size) {
                return ::lgetxattr(from, key, buf, size);
            }, value)) {
            if (errno == ENODATA) // removed meanwhile
                continue;
            return errno;
        }
        if (::fsetxattr(toFd, key, value.constData(), size_t(value.size()), 0) != 0
            && !mayBeRefused(name, errno))
            return errno;
    }
    // ENODATA is the plain case here: the new file inherited no ACL.
    if (!hadAcl && ::fremovexattr(toFd, aclAccess) != 0 && errno != ENODATA
        && errno != ENOTSUP && errno != EOPNOTSUPP)
        return errno;
    return 0;
}

} // namespace tarvik
