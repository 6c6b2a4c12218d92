#pragma once

#include <QByteArray>
#include <QString>

namespace tarvik {

// A file's extended attributes in every namespace this process may write (user,
// trusted, security where allowed) and its POSIX ACL, which Linux keeps as the
// system.posix_acl_access attribute. A rewrite gives them to the replacement,
// which would otherwise start with none: tags and comments of the file manager
// would be lost and the ACL mask would become the group's rights.
class FileAttributes
{
public:
    // Copies every attribute of `fromNative` (not following a link) onto the open
    // file `toFd`, and removes an ACL the new file took from its folder's default
    // when the original had none. Attributes the process may not set are skipped.
    // Returns 0 or the errno of a failure that would lose an attribute.
    static int copy(const QByteArray &fromNative, int toFd);
};

} // namespace tarvik
