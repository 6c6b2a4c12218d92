/*
 * Turns paths typed on the command line into file items by listing their parent folders and
 * picking the named files out of the listings. A first pass rejects unusable arguments and
 * collects the distinct folders, a second lists each folder once, and a third joins the two by
 * absolute path. Every entry returned holds either an item or an error text, in the order of the
 * arguments.
 */
#include "cli/cli_file_items.h"

#include "cli/cli_output.h"
#include "services/operations/file_service.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace tarvik {

// Why a named path cannot be used: a name the system's text could not carry
// (invalid UTF-8 comes to us with replacement characters), a folder on the way
// we may not enter, or nothing there.
QString CliFileItems::whyNotFound(const QString &argument, const QString &path)
{
    if (argument.contains(QChar::ReplacementCharacter))
        return QStringLiteral("the name is not valid UTF-8 (rename it first)");
    struct stat st {};
    // lstat looks at the name itself, so a dangling link succeeds here and ends as "no such file",
    // like ENOENT and ENOTDIR. A folder we may not enter gives EACCES, reported as "permission
    // denied".
    if (!argument.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &st) != 0
        && errno != ENOENT && errno != ENOTDIR)
        return QString::fromLocal8Bit(std::strerror(errno)).toLower();
    return QStringLiteral("no such file");
}

QString CliFileItems::absolutePath(const QString &argument)
{
    // "." and ".." are resolved in the text alone and links are kept, so a link stays under its
    // own name. The result must be spelt like the paths in the listing, which it is looked up by.
    return QDir::cleanPath(QFileInfo(argument).absoluteFilePath());
}

// The arguments are taken by value because a coroutine keeps its own copy across co_await, where a
// reference could dangle.
QCoro::Task<QList<CliFileItems::Entry>> CliFileItems::load(QStringList arguments,
                                                             bool foldersAllowed, bool eachOnce)
{
    QList<Entry> entries;
    QStringList folders;
    QList<QString> paths;
    for (const QString &argument : arguments) {
        Entry entry{argument, std::nullopt, {}};
        const QString path = absolutePath(argument);
        const QFileInfo info(path);
        if (argument.isEmpty() || !info.exists())
            entry.error = QStringLiteral("%1: %2").arg(argument, whyNotFound(argument, path));
        else if (info.isDir() && !foldersAllowed)
            entry.error = QStringLiteral("%1: is a folder, not a file").arg(argument);
        else if (path == QLatin1String("/"))
            entry.error = QStringLiteral("%1: the root folder has no folder to list it in")
                              .arg(argument);
        else if (!folders.contains(info.path()))
            folders.append(info.path());
        // Rejected arguments are appended too, so entries[i] and paths[i] belong together;
        // whatever removes from one list must remove from the other.
        entries.append(entry);
        paths.append(path);
    }

    // One listing per folder, however many of its files were named.
    QHash<QString, FileItem> listed;
    QHash<QString, QString> folderErrors;
    FileService files;
    for (const QString &folder : folders) {
        const FileService::Listing listing = co_await files.listDirectory(folder);
        if (!listing.notice.isEmpty())
            CliOutput::error(listing.notice);
        // A folder that fails does not stop the others. Its error is kept and given to each of its
        // files in the last loop.
        if (listing.error) {
            folderErrors.insert(folder, *listing.error);
            continue;
        }
        for (const FileItem &item : listing.items)
            listed.insert(item.path(), item);
    }

    // A file named twice (or by two names: a link, another spelling of its path)
    // is one file, changed once.
    QSet<QPair<quint64, quint64>> seen;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        Entry &entry = entries[i];
        if (!entry.error.isEmpty())
            continue;
        const auto found = listed.constFind(paths[i]);
        if (found != listed.constEnd()) {
            struct stat st {};
            // stat follows links, so a link and its target share device and inode, as hard links
            // do. Folders are exempt, and a file whose stat fails is kept.
            if (eachOnce && ::stat(QFile::encodeName(paths[i]).constData(), &st) == 0
                && !S_ISDIR(st.st_mode)) {
                const QPair<quint64, quint64> identity(quint64(st.st_dev), quint64(st.st_ino));
                if (seen.contains(identity)) {
                    entries.removeAt(i);
                    paths.removeAt(i);
                    // The next entry has moved into this slot: after removing index 2, i goes to 1
                    // and the loop's increment brings it back to 2.
                    --i;
                    continue;
                }
                seen.insert(identity);
            }
            entry.item = *found;
            continue;
        }
        const QString folder = QFileInfo(paths[i]).path();
        // The path existed in the first pass but is not in a listing. The folder's own error comes
        // first, as it explains the absence of all its files, hidden ones included.
        if (folderErrors.contains(folder))
            entry.error = QStringLiteral("%1: %2").arg(entry.argument, folderErrors.value(folder));
        else if (QFileInfo(paths[i]).fileName().startsWith(QLatin1Char('.')))
            entry.error = QStringLiteral("%1: hidden files are left alone").arg(entry.argument);
        else
            entry.error = QStringLiteral("%1: cannot be read").arg(entry.argument);
    }
    co_return entries;
}

} // namespace tarvik
