#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tarvik {

// What the undo journal knows of one file at one moment: enough to tell whether it
// is still the file a step left behind, and to put its dates back exactly.
struct JournalFileState
{
    QString path;
    std::optional<quint64> device;
    std::optional<quint64> inode;
    std::optional<qint64> size;
    std::optional<qint64> modifiedNs; // nanoseconds since the epoch
    std::optional<qint64> birthNs;    // the file system's own creation time
    bool createdKnown = false;        // whether `createdRecord` was read
    std::optional<QByteArray> createdRecord; // the creation record's raw value, if any
    // Content digests (SHA-256, hex), taken only for content changes. A JPEG is
    // split at its first scan: `headSize` bytes before it, the rest after.
    QString hash;
    QString tailHash;
    qint64 headSize = -1;
};

// Create: a file that was not there before (an AI run's narrative); its undo moves
// it to the Trash, its redo brings it back.
enum class JournalChangeKind { Rename, Content, Dates, Trash, Create };

// One change to one file inside a step, with the states on either side of it.
struct JournalChange
{
    int index = 0;
    JournalChangeKind kind = JournalChangeKind::Content;
    JournalFileState before;
    JournalFileState after;
    // Saved bytes (blob names) that rebuild each side of a content change; a
    // "head" blob is joined with the file's current tail, a "file" blob is whole.
    QString beforeBlob;
    QString beforeBlobKind;
    QString afterBlob;
    QString afterBlobKind;
    bool abandoned = false; // the change was announced, then failed: nothing happened
    bool completed = false; // a Trash move reported where the item went
    bool undone = false;
};

// One step of the journal: one operation, however many files it changed.
struct JournalStep
{
    qint64 id = 0;
    QString name;
    QDateTime time;
    int version = 0;
    bool undone = false;
    std::vector<JournalChange> changes;
    // Set when the step cannot be undone at all (damaged, from a newer version).
    QString problem;

    // Distinct files the step touched, following renames.
    int fileCount() const;
};

// A file an undo or redo left alone, or took only partly back, and why.
struct JournalFileProblem
{
    QString path;
    QString reason;
    // What of the file this run did put back ("content", "dates"), when it got
    // that far before `notRestored` ("name") was refused for `reason`.
    QStringList restored;
    QString notRestored;
};

// What an undo or redo of one step did.
struct JournalOutcome
{
    qint64 stepId = 0;
    QString stepName;
    bool found = false;   // a step was there to undo or redo
    QString error;        // the whole step could not be taken (locked, damaged)
    // Every file of the step was put back and the step is marked so; otherwise it
    // stays where it was and can be tried again.
    bool complete = false;
    int files = 0;        // files put back
    QStringList paths;    // where those files are now
    std::vector<JournalFileProblem> leftAlone;
};

} // namespace tarvik
