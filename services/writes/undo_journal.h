#pragma once

#include "models/journal_step.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

namespace tarvik {

// The undo journal on disk, shared by every Tarvik process of the user: one
// append-only file of JSON lines per step under `steps/`, the bytes a step needs to
// rebuild a file under `blobs/` (named by their SHA-256), and a lock file that
// keeps two processes from changing the folder at once. Every line and blob is on
// the disk (fsync) before the call returns, so it can be relied on before a file
// is touched. Bounded: the oldest steps go first beyond `maxSteps` or `maxBytes`.
class UndoJournal
{
public:
    static constexpr int formatVersion = 1;
    static constexpr int defaultMaxSteps = 200;
    static constexpr qint64 defaultMaxBytes = qint64(1) << 30;

    // A failure: the errno (0 when none) and its text.
    struct Status
    {
        int error = 0;
        QString text;
        bool ok() const { return error == 0; }
        // The disk (or the user's quota) is full: what must stop an operation.
        bool diskFull() const;
    };

    explicit UndoJournal(const QString &folder);
    virtual ~UndoJournal() = default;
    UndoJournal(const UndoJournal &) = delete;
    UndoJournal &operator=(const UndoJournal &) = delete;

    // "<data folder>/tarvik/undo" of the user.
    static QString defaultFolder();
    const QString &folder() const { return m_folder; }

    void setLimits(int maxSteps, qint64 maxBytes);

    // Held across processes for as long as it lives.
    class Lock
    {
    public:
        explicit Lock(const UndoJournal &journal);
        ~Lock();
        Lock(const Lock &) = delete;
        Lock &operator=(const Lock &) = delete;
        const Status &status() const { return m_status; }

    private:
        int m_fd = -1;
        Status m_status;
    };

    // Whether steps may be written here (the folder can be made and was not
    // written by a newer version).
    Status checkWritable() const;

    // Starts a new step (dropping what can no longer be redone and what is beyond
    // the bounds) and gives its id.
    Status beginStep(const QString &name, qint64 &id);
    Status append(qint64 id, const nlohmann::ordered_json &line);
    // Several lines, on the disk together with one flush. Virtual so that a test
    // can stand in a disk that fills up at a chosen line.
    virtual Status appendAll(qint64 id, const std::vector<nlohmann::ordered_json> &lines);
    // Stores bytes once by content; gives their name.
    Status storeBlob(const QByteArray &bytes, QString &name);
    // Several at once, flushed together; `names` in the order of `blobs`.
    Status storeBlobs(const std::vector<QByteArray> &blobs, std::vector<QString> &names);
    // A kept copy, if it is a regular file (never through a link) of `expectedSize`
    // bytes (-1: at most maxBlobBytes) whose digest is its name.
    std::optional<QByteArray> readBlob(const QString &name, qint64 expectedSize = -1) const;
    // No kept copy or step file is larger: a damaged or planted one is not read whole.
    static constexpr qint64 maxBlobBytes = qint64(4) * 1024 * 1024 * 1024;
    static constexpr qint64 maxStepBytes = qint64(512) * 1024 * 1024;

    // Every step, oldest first; damaged ones carry their problem.
    std::vector<JournalStep> steps() const;
    // Their ids alone, oldest first, without reading them.
    std::vector<qint64> stepIds() const;
    std::optional<JournalStep> step(qint64 id) const;
    // Forgets every step and blob.
    Status clear();

private:
    QString stepsFolder() const;
    QString blobsFolder() const;
    QString stepFile(qint64 id) const;
    Status ensureFolders() const;
    void prune();
    JournalStep readStep(const QString &file, qint64 id) const;

    QString m_folder;
    int m_maxSteps = defaultMaxSteps;
    qint64 m_maxBytes = defaultMaxBytes;
};

} // namespace tarvik
