/*
 * Names temporary files after the running process and later uses that name to decide which ones
 * may be deleted. sweepBeforeWriting() lets one sweep per folder through, the sweep checks each
 * name, then the file itself and its owner process, and the names removed end up as a notice on
 * the step.
 */
#include "services/writes/leftover_files.h"

#include "services/writes/journal_step_recorder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvik {

namespace {

constexpr char leftoverPrefix[] = ".tarvik-";
constexpr int randomLength = 6;
// No replacement takes a day to write: a file that old is a leftover even when
// a process of its id runs now.
constexpr time_t staleAfterSeconds = 24 * 60 * 60;

// The process id in a name of ours, or -1 for any other name.
pid_t ownerOf(const QByteArray &name)
{
    if (!name.startsWith(leftoverPrefix))
        return -1;
    const qsizetype dash = name.lastIndexOf('-');
    // sizeof counts the terminating null, so the id starts at index 8.
    const qsizetype idStart = qsizetype(sizeof leftoverPrefix) - 1;
    // In ".tarvik-4321-aB3xY9" the last dash is at 12 and 19 - 12 - 1 leaves 6 characters. In
    // ".tarvik-abcdef" the last dash is the prefix's own, at 7, so there is no id.
    if (dash <= idStart || name.size() - dash - 1 != randomLength)
        return -1;
    bool ok = false;
    const qint64 pid = name.mid(idStart, dash - idStart).toLongLong(&ok);
    // Zero and negative ids must not get through: kill() takes them as process groups, not as one
    // process.
    if (!ok || pid <= 0 || pid > 0x3FFFFFFF)
        return -1;
    for (qsizetype i = dash + 1; i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return -1;
    }
    return pid_t(pid);
}

bool processRuns(pid_t pid)
{
    // Signal 0 delivers nothing and only checks that the process exists. EPERM means it exists but
    // belongs to another user.
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

} // namespace

QString LeftoverFiles::temporaryTemplate(const QString &folder)
{
    return folder + QLatin1Char('/') + QLatin1String(leftoverPrefix)
           + QString::number(QCoreApplication::applicationPid()) + QStringLiteral("-XXXXXX");
}

bool LeftoverFiles::looksLikeOurs(const char *name)
{
    return std::strncmp(name, leftoverPrefix, sizeof leftoverPrefix - 1) == 0;
}

QStringList LeftoverFiles::sweep(const QString &folder, const QList<QByteArray> &names)
{
    QStringList removed;
    if (names.isEmpty())
        return removed;
    const QByteArray native = QFile::encodeName(folder);
    // Checks and removals go through this descriptor, so they stay in one folder even if its path
    // is renamed meanwhile.
    const int dirFd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return removed;
    const pid_t self = ::getpid();
    const time_t now = std::time(nullptr);
    for (const QByteArray &name : names) {
        const pid_t owner = ownerOf(name);
        if (owner < 0 || owner == self)
            continue;
        struct stat st {};
        // Without following links, a symbolic link is judged as itself and fails the regular file
        // test.
        if (::fstatat(dirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0
            || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        // A file whose owner has ended goes at any age; with a running owner, one changed 23 hours
        // ago stays and one changed 25 hours ago goes.
        if (processRuns(owner) && now - st.st_ctim.tv_sec < staleAfterSeconds)
            continue;
        if (::unlinkat(dirFd, name.constData(), 0) == 0)
            removed.append(QFile::decodeName(name));
    }
    ::close(dirFd);
    return removed;
}

QStringList LeftoverFiles::sweep(const QString &folder)
{
    QList<QByteArray> names;
    if (DIR *dir = ::opendir(QFile::encodeName(folder).constData())) {
        while (const struct dirent *entry = ::readdir(dir)) {
            // Only the prefix is tested here; ownerOf() does the strict check in the other
            // overload.
            if (looksLikeOurs(entry->d_name))
                names.append(QByteArray(entry->d_name));
        }
        ::closedir(dir);
    }
    return sweep(folder, names);
}

void LeftoverFiles::sweepBeforeWriting(const JournalStepHandle &step, const QString &folder)
{
    static std::mutex mutex;
    static QSet<QString> swept;
    const QString key = QDir::cleanPath(folder);
    {
        const std::lock_guard guard(mutex);
        if (swept.contains(key))
            return;
        // Marked before the sweep, which runs outside the lock: other threads don't wait for it,
        // and a folder that could not be opened is not tried again.
        swept.insert(key);
    }
    const QStringList removed = sweep(key);
    if (!removed.isEmpty())
        JournalStepRecorder::instance().notice(step, report(key, removed.size()));
}

QString LeftoverFiles::report(const QString &folder, qsizetype count)
{
    // The folder is filled in last, so a "%1" in its name is not taken for a placeholder.
    return QStringLiteral("Removed %1 temporary file%2 an interrupted change left in %3")
        .arg(count)
        .arg(count == 1 ? QString() : QStringLiteral("s"))
        .arg(QDir::toNativeSeparators(folder));
}

} // namespace tarvik
