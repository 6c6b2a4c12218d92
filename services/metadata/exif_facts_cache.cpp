/*
 * Serves a photo's date and position from a short list of recent results, joins a parse of the
 * same file already under way, or parses the file itself and publishes the outcome. One mutex
 * guards both lists, and the parse runs outside it so that reads of other files go on. The
 * identity is taken before the parse, so a file replaced meanwhile is kept under its old identity
 * and does not match the next read.
 */
#include "services/metadata/exif_facts_cache.h"

#include "services/metadata/exif_block_reader.h"
#include "services/metadata/exif_tag_reader.h"

#include <QFile>

#include <exiv2/exiv2.hpp>

#include <deque>
#include <future>
#include <list>
#include <mutex>

#include <sys/stat.h>

namespace tarvik {

namespace {

// One version of one file. Any rewrite, even to the same size within the same
// second, gives a new inode (atomic replace) or at least a new change time.
struct FileIdentity
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified {};
    // Programs can set the modification time back, but doing so moves the change time.
    timespec changed {};

    bool operator==(const FileIdentity &o) const
    {
        return device == o.device && inode == o.inode && size == o.size
            && modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec
            && changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};

std::optional<FileIdentity> identityOf(const QString &path)
{
    struct stat st {};
    // `stat` follows symbolic links, so a link is identified by its target.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return FileIdentity{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

} // namespace

std::optional<ExifFactsCache::Facts> ExifFactsCache::read(const QString &path)
{
    struct Entry
    {
        QString path;
        FileIdentity identity;
        Facts facts;
    };
    struct Parsing
    {
        QString path;
        FileIdentity identity;
        std::shared_future<std::optional<Facts>> result;
    };
    static std::mutex mutex;
    static std::deque<Entry> recent;
    // Each reader keeps an iterator to its own entry while others come and go; a list keeps that
    // iterator valid.
    static std::list<Parsing> parsing;
    constexpr size_t kept = 16;

    const std::optional<FileIdentity> identity = identityOf(path);
    if (!identity)
        return std::nullopt;
    std::promise<std::optional<Facts>> promise;
    std::list<Parsing>::iterator mine;
    {
        std::unique_lock lock(mutex);
        for (const Entry &entry : recent) {
            if (entry.path == path && entry.identity == *identity)
                return entry.facts;
        }
        for (const Parsing &other : parsing) {
            if (other.path == path && other.identity == *identity) {
                // The future is copied because the entry may be erased once the lock is released.
                // Waiting with the lock held would deadlock: the parsing thread needs the mutex
                // before it sets the result.
                const std::shared_future<std::optional<Facts>> result = other.result;
                lock.unlock();
                return result.get();
            }
        }
        mine = parsing.insert(parsing.end(), {path, *identity, promise.get_future().share()});
    }
    std::optional<Facts> facts;
    try {
        // The capture date as the reads see it; a position write keeps it in every date tag.
        if (const std::optional<Exiv2::ExifData> exif = ExifBlockReader::read(path))
            facts = Facts{ExifTagReader::captureDate(*exif), ExifTagReader::gpsPosition(*exif)};
    } catch (...) {
        // An exception leaving here would strand the entry in `parsing`, so it becomes an empty
        // result.
        facts.reset();
    }
    {
        const std::lock_guard lock(mutex);
        parsing.erase(mine);
        // Failures are not kept, so the next read tries again.
        if (facts) {
            std::erase_if(recent, [&](const Entry &entry) { return entry.path == path; });
            recent.push_front({path, *identity, *facts});
            if (recent.size() > kept)
                recent.pop_back();
        }
    }
    promise.set_value(facts);
    return facts;
}

} // namespace tarvik
