/*
 * Keeps undo steps as files of JSON lines and the file contents they need as blobs named by their
 * hash. beginStep prunes, picks the next id and writes a header line; append and appendAll add
 * lines to that file, and readStep folds them back into a JournalStep. Blobs are stored before the
 * line that names them, so a recorded name can be read back. beginStep and clear take the folder
 * lock themselves, so a caller already holding a Lock must not call them: flock on a second open
 * of the same file would wait forever. Appending, storing and reading take no lock.
 */
#include "services/writes/undo_journal.h"

#include "services/writes/durable_write.h"
#include "services/writes/journal_file_probe.h"
#include "services/writes/journal_line_format.h"
#include "services/writes/journal_step_files.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvik {

using json = nlohmann::ordered_json;

namespace {

const char *const stepFormat = "tarvik-undo-step";
const char *const journalFormat = "tarvik-undo";

UndoJournal::Status failure(int err)
{
    return {err, QString::fromLocal8Bit(std::strerror(err))};
}

std::string utf8(const QString &text)
{
    return text.toStdString();
}

} // namespace

bool UndoJournal::Status::diskFull() const
{
    // EDQUOT is the user's quota running out, which can happen while the disk still has room.
    return error == ENOSPC || error == EDQUOT;
}

UndoJournal::UndoJournal(const QString &folder) : m_folder(folder) {}

QString UndoJournal::defaultFolder()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // An unknown data location stays empty instead of becoming a path at the root; Lock and
    // ensureFolders then answer ENOENT.
    return data.isEmpty() ? QString() : data + QStringLiteral("/tarvik/undo");
}

void UndoJournal::setLimits(int maxSteps, qint64 maxBytes)
{
    // At least one step is allowed, as prune makes room for the step about to begin: with a limit
    // of 1 it drops every older step.
    m_maxSteps = std::max(1, maxSteps);
    m_maxBytes = maxBytes;
}

QString UndoJournal::stepsFolder() const
{
    return m_folder + QStringLiteral("/steps");
}

QString UndoJournal::blobsFolder() const
{
    return m_folder + QStringLiteral("/blobs");
}

QString UndoJournal::stepFile(qint64 id) const
{
    // Zero-padded to 12 digits so that names sort in the order of their ids: step 7 is
    // 000000000007.jsonl.
    return stepsFolder() + QStringLiteral("/%1.jsonl").arg(id, 12, 10, QLatin1Char('0'));
}

UndoJournal::Lock::Lock(const UndoJournal &journal)
{
    if (journal.m_folder.isEmpty()) {
        m_status = failure(ENOENT);
        return;
    }
    if (!QDir().mkpath(journal.m_folder)) {
        m_status = failure(errno != 0 ? errno : EACCES);
        return;
    }
    const QByteArray path = QFile::encodeName(journal.m_folder + QStringLiteral("/lock"));
    // Close-on-exec matters here: a child program that inherited the descriptor would keep the
    // lock held after this process let go of it.
    m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0) {
        m_status = failure(errno);
        return;
    }
    // Waits until the other holder is done; a signal that interrupts the wait only starts it
    // again.
    while (::flock(m_fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            m_status = failure(errno);
            ::close(m_fd);
            m_fd = -1;
            return;
        }
    }
}

UndoJournal::Lock::~Lock()
{
    if (m_fd >= 0)
        ::close(m_fd); // releases the lock
}

UndoJournal::Status UndoJournal::ensureFolders() const
{
    if (m_folder.isEmpty())
        return failure(ENOENT);
    for (const QString &folder : {stepsFolder(), blobsFolder()}) {
        // Cleared so that an older error is not reported for this folder. If mkpath fails without
        // setting errno, EACCES stands in, because 0 would read as success.
        errno = 0;
        if (!QDir().mkpath(folder))
            return failure(errno != 0 ? errno : EACCES);
    }
    const QString formatFile = m_folder + QStringLiteral("/format.json");
    QFile file(formatFile);
    if (file.open(QIODevice::ReadOnly)) {
        // Parsing without exceptions gives a discarded value for damaged text, which is not an
        // object and so falls through to writing the file anew.
        const json format = json::parse(file.readAll().toStdString(), nullptr, false);
        if (format.is_object() && format.value("version", json()).is_number_integer()
            && format["version"].get<int>() > formatVersion)
            return {EPROTO, QStringLiteral("it was written by a newer version of Tarvik")};
        if (format.is_object() && format.value("version", json()).is_number_integer())
            return {};
    }
    // Reached when the format file cannot be opened or holds no whole-number version.
    json format;
    format["format"] = journalFormat;
    format["version"] = formatVersion;
    if (const int err = DurableWrite::writeNewFile(formatFile, QByteArray::fromStdString(format.dump() + "\n")))
        return failure(err);
    return {};
}

UndoJournal::Status UndoJournal::checkWritable() const
{
    // Creates the folders as a side effect. The access checks are still needed, since mkpath also
    // succeeds for folders that exist but cannot be written to.
    Status status = ensureFolders();
    if (!status.ok())
        return status;
    if (::access(QFile::encodeName(stepsFolder()).constData(), W_OK) != 0
        || ::access(QFile::encodeName(blobsFolder()).constData(), W_OK) != 0)
        return failure(errno);
    return {};
}

UndoJournal::Status UndoJournal::beginStep(const QString &name, qint64 &id)
{
    const Lock lock(*this);
    if (!lock.status().ok())
        return lock.status();
    if (Status status = ensureFolders(); !status.ok())
        return status;
    // Pruning needs the lock held above and comes before the id is chosen. Undone steps at the end
    // are dropped, so their ids are used again: with steps 5, 6 and an undone 7, the new step is
    // 7.
    prune();
    qint64 last = 0;
    for (const QFileInfo &file : JournalStepFiles::in(stepsFolder()))
        last = std::max(last, JournalStepFiles::idOf(file));
    id = last + 1;

    json header;
    header["format"] = stepFormat;
    header["version"] = formatVersion;
    header["id"] = id;
    header["name"] = utf8(name);
    header["time"] = utf8(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    const QByteArray path = QFile::encodeName(stepFile(id));
    // O_EXCL makes an id that is already taken an error instead of mixing two steps in one file.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return failure(errno);
    int err = DurableWrite::writeAll(fd, QByteArray::fromStdString(header.dump() + "\n"));
    if (err == 0 && ::fsync(fd) != 0)
        err = errno;
    ::close(fd);
    // Flushing the file does not cover its name in the folder, so the folder is flushed too. If
    // either fails the file is removed, and the id already given out must not be used.
    if (err == 0)
        err = DurableWrite::syncFolder(stepsFolder());
    if (err != 0) {
        ::unlink(path.constData());
        return failure(err);
    }
    return {};
}

UndoJournal::Status UndoJournal::append(qint64 id, const json &line)
{
    // Goes through the virtual appendAll, so an override sees single lines as well.
    return appendAll(id, {line});
}

UndoJournal::Status UndoJournal::appendAll(qint64 id, const std::vector<json> &lines)
{
    if (lines.empty())
        return {};
    const QByteArray path = QFile::encodeName(stepFile(id));
    // Without O_CREAT, a step that is gone gives an error rather than a file with no header.
    // Reading is needed for the look at the last byte below.
    const int fd = ::open(path.constData(), O_RDWR | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return failure(errno);
    QByteArray bytes;
    for (const json &line : lines)
        bytes += QByteArray::fromStdString(line.dump() + "\n");
    // A line cut short by a crash must not swallow the next one.
    struct stat st {};
    // Starts as a newline so that an empty file or a failed read adds nothing. After a cut line
    // such as {"undo the new bytes begin with a newline; the fragment becomes a line of its own,
    // which readStep skips.
    char last = '\n';
    if (::fstat(fd, &st) == 0 && st.st_size > 0 && ::pread(fd, &last, 1, st.st_size - 1) == 1
        && last != '\n')
        bytes.prepend('\n');
    int err = DurableWrite::writeAll(fd, bytes);
    // One flush covers all the lines, and the file's new size with them.
    if (err == 0 && ::fdatasync(fd) != 0)
        err = errno;
    ::close(fd);
    return err == 0 ? Status{} : failure(err);
}

UndoJournal::Status UndoJournal::storeBlob(const QByteArray &bytes, QString &name)
{
    std::vector<QString> names;
    const Status status = storeBlobs({bytes}, names);
    // No names come back when the folders could not be made. A failed write still leaves a name
    // here, so it counts only with an ok status.
    name = names.empty() ? QString() : names.front();
    return status;
}

// Until a step line names a new blob, only its recent modification time keeps another process's
// prune from removing it, so that line has to follow within the 120 seconds prune allows.
UndoJournal::Status UndoJournal::storeBlobs(const std::vector<QByteArray> &blobs,
                                            std::vector<QString> &names)
{
    names.clear();
    if (Status status = ensureFolders(); !status.ok())
        return status;
    std::vector<std::pair<QString, QByteArray>> missing;
    std::set<QString> seen;
    for (const QByteArray &bytes : blobs) {
        const QString name = QString::fromLatin1(
            QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
        // Each input gets a name, repeated content included, while the file is written once: A, B,
        // A gives three names and at most two files.
        names.push_back(name);
        if (!seen.insert(name).second)
            continue;
        const QString path = blobsFolder() + QLatin1Char('/') + name;
        const QByteArray native = QFile::encodeName(path);
        struct stat st {};
        // Name and size are taken as proof that the content is there; a file of another size is
        // written again. The digest itself is checked in readBlob.
        if (::stat(native.constData(), &st) == 0 && S_ISREG(st.st_mode)
            && st.st_size == bytes.size()) {
            // Touched so that a concurrent clean-up sees it as young.
            ::utimensat(AT_FDCWD, native.constData(), nullptr, 0);
            continue;
        }
        missing.emplace_back(path, bytes);
    }
    if (const int err = DurableWrite::writeNewFiles(blobsFolder(), missing))
        return failure(err);
    return {};
}

std::optional<QByteArray> UndoJournal::readBlob(const QString &name, qint64 expectedSize) const
{
    // A slash in the name could lead out of the blobs folder.
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return std::nullopt;
    QFile file;
    if (JournalFileProbe::openForReading(blobsFolder() + QLatin1Char('/') + name, file) != 0)
        return std::nullopt;
    const qint64 size = file.size();
    // The size is judged before reading, so an oversized file never reaches memory.
    if ((expectedSize >= 0 && size != expectedSize) || size > maxBlobBytes)
        return std::nullopt;
    const QByteArray bytes = file.read(size);
    // Hashing again catches content that changed on disk or was read short.
    if (file.error() != QFileDevice::NoError
        || QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex())
               != name)
        return std::nullopt;
    return bytes;
}

// Does not fail outright: what is wrong goes into the step's problem text, and UndoRunner passes
// over such steps.
JournalStep UndoJournal::readStep(const QString &path, qint64 id) const
{
    JournalStep step;
    step.id = id;
    QFile file;
    if (const int err = JournalFileProbe::openForReading(path, file); err != 0) {
        step.problem = QStringLiteral("the step cannot be read: ")
                       + (err == JournalFileProbe::notRegularFile
                              ? QStringLiteral("it is not a regular file")
                              : QString::fromLocal8Bit(std::strerror(err)));
        return step;
    }
    if (file.size() > maxStepBytes) {
        step.problem = QStringLiteral("the step is damaged (too large)");
        return step;
    }
    const QByteArray all = file.read(file.size());
    QList<QByteArray> lines = all.split('\n');
    // The last piece is empty after a complete line, or a line a crash cut short.
    lines.removeLast();
    // Also the case for a file whose header line was cut short, as its only piece was just
    // removed.
    if (lines.isEmpty()) {
        step.problem = QStringLiteral("the step is empty or damaged");
        return step;
    }
    const json header = json::parse(lines.first().toStdString(), nullptr, false);
    // The object check comes first because value() throws on anything else.
    if (!header.is_object() || header.value("format", json()) != stepFormat
        || !header.value("version", json()).is_number_integer()) {
        step.problem = QStringLiteral("the step is damaged");
        return step;
    }
    step.version = header["version"].get<int>();
    // Name and time are filled in before the version check, so a step from a newer version can
    // still be shown by name.
    step.name = JournalLineFormat::textOf(header.value("name", json()));
    step.time = QDateTime::fromString(JournalLineFormat::textOf(header.value("time", json())), Qt::ISODateWithMs);
    if (step.version > formatVersion) {
        step.problem = QStringLiteral("the step was recorded by a newer version of Tarvik");
        return step;
    }
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // A line that does not parse is skipped, so one damaged line does not cost the rest of the
        // step.
        const json line = json::parse(lines[i].toStdString(), nullptr, false);
        if (line.is_object())
            JournalLineFormat::applyLine(step, line, lines.size());
    }
    return step;
}

std::vector<JournalStep> UndoJournal::steps() const
{
    std::vector<JournalStep> result;
    for (const QFileInfo &file : JournalStepFiles::in(stepsFolder())) {
        if (const qint64 id = JournalStepFiles::idOf(file); id > 0)
            result.push_back(readStep(file.absoluteFilePath(), id));
    }
    return result;
}

std::vector<qint64> UndoJournal::stepIds() const
{
    std::vector<qint64> ids;
    for (const QFileInfo &file : JournalStepFiles::in(stepsFolder())) {
        if (const qint64 id = JournalStepFiles::idOf(file); id > 0)
            ids.push_back(id);
    }
    return ids;
}

std::optional<JournalStep> UndoJournal::step(qint64 id) const
{
    // Gives nothing only when the file is gone, for instance pruned since stepIds listed it; a
    // damaged step is returned with its problem.
    const QString path = stepFile(id);
    if (!QFileInfo::exists(path))
        return std::nullopt;
    return readStep(path, id);
}

UndoJournal::Status UndoJournal::clear()
{
    const Lock lock(*this);
    if (!lock.status().ok())
        return lock.status();
    // Steps go before blobs, so a failure part-way does not leave steps whose blobs were deleted.
    // The lock file stays, since a new one would let two processes each hold a lock.
    for (const QString &folder : {stepsFolder(), blobsFolder()}) {
        QDir dir(folder);
        if (dir.exists() && !dir.removeRecursively())
            return failure(EACCES);
    }
    return {};
}

} // namespace tarvik
