/*
 * Undoes or redoes one journal change by picking a file operation for its kind: a rename, a
 * setting of dates, a rewrite of content, or a move into or out of the Trash. Each operation
 * probes the file, compares it with the state it should be in, and refuses with a reason if they
 * disagree. On success the result carries the file as found (`captured`) and as left (`state`), so
 * that the way back can be checked in turn. A missing or already restored file may mean that an
 * earlier run did the work without recording it, and such cases count as success. Undoing dates or
 * content first notes in the journal what is about to be lost.
 */
#include "services/writes/journal_change_reverser.h"

#include "services/writes/atomic_file.h"
#include "services/writes/journal_file_probe.h"
#include "services/writes/journal_line_format.h"
#include "services/writes/journal_step_recorder.h"
#include "services/writes/no_replace_rename.h"
#include "services/writes/system_error.h"
#include "services/writes/volume_trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace tarvik {

namespace {

using Result = JournalChangeReverser::Result;

// `ok` keeps its default of false, so a result made here is always a refusal.
Result leftAlone(const QString &reason)
{
    Result result;
    result.reason = reason;
    return result;
}

// Turns a failed probe into a reason. Besides errno values it takes the probe's own notRegularFile
// code, which has to be caught before systemError() is asked for a text.
Result gone(int err)
{
    if (err == ENOENT || err == ENOTDIR)
        return leftAlone(QStringLiteral("it is no longer there (moved, deleted, or on a disk "
                                        "that is not attached)"));
    if (err == ELOOP)
        return leftAlone(QStringLiteral("a symbolic link is now in its place"));
    if (err == JournalFileProbe::notRegularFile)
        return leftAlone(QStringLiteral("it is no longer a regular file"));
    return leftAlone(systemError(err));
}

QString quotedName(const QString &path)
{
    return QStringLiteral("\u201C") + QFileInfo(path).fileName() + QStringLiteral("\u201D");
}

// Where a trashed item went when the step did not get to write it down: the home
// Trash, or its own disk's, is searched for the very file.
QString findInTrash(const JournalFileState &state)
{
    // The home Trash goes to the front, so it is searched before those of the item's disk.
    QStringList trashes = VolumeTrash::filesFolders(state.path);
    trashes.prepend(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                    + QStringLiteral("/Trash/files"));
    for (const QString &trash : trashes) {
        const QFileInfoList entries =
            QDir(trash).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QFileInfo &entry : entries) {
            JournalFileState found;
            // The match is by inode and device, not by name, since an item can get another name in
            // the Trash when its own is taken there. An unknown inode never matches.
            if (JournalFileProbe::probe(entry.absoluteFilePath(), found) == 0 && found.inode
                && found.inode == state.inode && found.device == state.device)
                return entry.absoluteFilePath();
        }
    }
    return {};
}

// Into the Trash of the item's own disk; the file name in the Trash, or empty with
// the reason.
QString trashItem(const QString &path, QString &error)
{
    if (VolumeTrash::serves(path)) {
        QString trashed;
        if (const int err = VolumeTrash::moveToTrash(path, trashed); err != 0)
            error = systemError(err);
        return trashed;
    }
    QFile item(path);
    if (!item.moveToTrash()) {
        error = item.errorString();
        return {};
    }
    // After a successful moveToTrash() Qt has set the object's file name to the item's new place
    // in the Trash.
    return item.fileName();
}

// The very file (by identity) at `path` already: the change was made by a run
// that could not write it down.
std::optional<Result> alreadyAt(const QString &path, const JournalFileState &state,
                                const JournalFileState &expected)
{
    // Without a recorded inode there is no identity to compare, so nothing is claimed. On a match
    // `captured` is the state the caller expected, because the file's earlier place can no longer
    // be probed.
    JournalFileState there;
    if (!state.inode || JournalFileProbe::probe(path, there) != 0 || there.inode != state.inode
        || there.device != state.device)
        return std::nullopt;
    Result result;
    result.ok = true;
    result.captured = expected;
    result.state = there;
    return result;
}

} // namespace

QString JournalChangeReverser::undoPath(const JournalChange &change)
{
    // A change may have no path on its after side; the file is then looked for where it was
    // before.
    return change.after.path.isEmpty() ? change.before.path : change.after.path;
}

Result JournalChangeReverser::undo(const JournalChange &change,
                                   const std::optional<JournalFileState> &expected)
{
    // The file must match what the change left (`after`), unless an earlier part of this run has
    // touched it since; then `expected` replaces that. Trash is passed on unresolved, because an
    // unfinished change has no usable `after` to fall back on.
    switch (change.kind) {
    case JournalChangeKind::Rename:
        return move(change.after.path, change.before.path, expected.value_or(change.after),
                    QStringLiteral("its old name %1 is now taken by another file")
                        .arg(quotedName(change.before.path)));
    case JournalChangeKind::Dates:
        return setDates(change.after.path, expected.value_or(change.after), change.before,
                        &change);
    case JournalChangeKind::Content:
        return rewrite(change.after.path, expected.value_or(change.after), change.before,
                       change.beforeBlob, change.beforeBlobKind, &change);
    case JournalChangeKind::Trash:
        return undoTrash(change, expected);
    case JournalChangeKind::Create:
        // A created file is moved to the Trash, not deleted, so that a redo can bring the same
        // file back.
        return moveToTrash(change.after.path, expected.value_or(change.after));
    }
    return leftAlone(QStringLiteral("unknown change"));
}

Result JournalChangeReverser::redo(const JournalChange &change,
                                   const std::optional<JournalFileState> &expected)
{
    // The mirror of undo(): the file must match `before`, the state an undo puts back, unless this
    // run left it in another.
    const JournalFileState &want = expected ? *expected : change.before;
    switch (change.kind) {
    case JournalChangeKind::Rename:
        return move(change.before.path, change.after.path, want,
                    QStringLiteral("the name %1 is now taken by another file")
                        .arg(quotedName(change.after.path)));
    case JournalChangeKind::Dates:
        // With no `keepFor` nothing is noted in the journal beforehand; only an undo has to save
        // the after side.
        return setDates(change.before.path, want, change.after, nullptr);
    case JournalChangeKind::Content:
        return rewrite(change.before.path, want, change.after, change.afterBlob,
                       change.afterBlobKind, nullptr);
    case JournalChangeKind::Trash:
        return redoTrash(change, want);
    case JournalChangeKind::Create:
        // Its undo noted where in the Trash the file went, as its `before`.
        return fromTrash(change.before, change.after.path, want);
    }
    return leftAlone(QStringLiteral("unknown change"));
}

// Renames without ever replacing a file at `to`. Undo and redo of a rename use it, and so do both
// ways out of the Trash, each with its own `takenText` for an occupied name.
Result JournalChangeReverser::move(const QString &from, const QString &to,
                                   const JournalFileState &expected, const QString &takenText)
{
    JournalFileState current;
    if (const int err = JournalFileProbe::probe(from, current); err != 0) {
        // Already where it belongs: a run cut short after the move.
        JournalFileState there;
        if (JournalFileProbe::probe(to, there) == 0 && there.inode == expected.inode
            && there.device == expected.device) {
            Result result;
            result.ok = true;
            result.captured = expected;
            result.state = there;
            return result;
        }
        return gone(err);
    }
    // probe() computes no hash, so this compares identity, size and modification time but not
    // content.
    if (const auto differs = JournalFileProbe::difference(current, expected))
        return leftAlone(*differs);
    const int err = NoReplaceRename::move(QFile::encodeName(from), QFile::encodeName(to));
    if (err == EEXIST || err == ENOTEMPTY)
        return leftAlone(takenText);
    if (err != 0)
        return leftAlone(systemError(err));
    Result result;
    result.ok = true;
    result.captured = current;
    // No second probe is needed: a rename keeps the inode, size and modification time, so only the
    // path is new.
    result.state = current;
    result.state.path = to;
    return result;
}

// Puts the dates of `target` on the file. It accepts a file that is as `expected`, or one that
// already shows the target's modification time because an earlier run was cut short.
Result JournalChangeReverser::setDates(const QString &path, const JournalFileState &expected,
                                       const JournalFileState &target,
                                       const JournalChange *keepFor)
{
    JournalFileState current;
    if (const int err = JournalFileProbe::probe(path, current); err != 0)
        return gone(err);
    const bool timeMoves = expected.modifiedNs != target.modifiedNs;
    // difference() does not compare creation records. If a change touched only the creation date,
    // the file would match `target` before anything was done, so a match counts as done only when
    // the modification time was to move as well.
    const bool alreadyThere = timeMoves && !JournalFileProbe::difference(current, target);
    if (!alreadyThere) {
        if (const auto differs = JournalFileProbe::difference(current, expected))
            return leftAlone(*differs);
    }
    if (keepFor && !alreadyThere) {
        // The dates found (the creation record is known only now) are noted before
        // they go, so that a redo has them even if the mark after fails.
        nlohmann::ordered_json note;
        note["keeping"] = keepFor->index;
        note["after"] = JournalLineFormat::toJson(current);
        if (const UndoJournal::Status status = m_journal.append(m_stepId, note); !status.ok())
            return leftAlone(QStringLiteral("the undo history could not be updated (%1)")
                                 .arg(status.text));
    }
    // Done even when `alreadyThere`: the modification time is set before the creation record, so a
    // run cut short between the two leaves the record still to be written.
    if (const int err = JournalFileProbe::restoreDates(path, target); err != 0)
        return leftAlone(systemError(err));
    Result result;
    result.ok = true;
    // Found done already, it was this change's file before: the way back keeps that.
    result.captured = alreadyThere ? expected : current;
    // Read back instead of copied from `target`, as a coarse file system may have cut the time.
    if (const int err = JournalFileProbe::probe(path, result.state); err != 0)
        return gone(err);
    return result;
}

// Puts the content of `target` back from a kept blob. A blob of kind "head" holds only the part of
// a JPEG before its first scan, and the rest is taken from the present file; any other kind is the
// whole file. The order is: check, keep the present content (undo only), rebuild in memory,
// verify, replace, restore dates.
Result JournalChangeReverser::rewrite(const QString &path, const JournalFileState &expected,
                                      const JournalFileState &target, const QString &blob,
                                      const QString &kind, const JournalChange *keepFor)
{
    JournalFileState current;
    if (const int err = JournalFileProbe::probeWithDigest(path, current); err != 0)
        return gone(err);
    Result result;
    result.captured = current;
    // Equal bytes are handled before the check against `expected`, because a file that already
    // holds the target content would fail that check and be refused.
    if (current.hash == target.hash) {
        if (!JournalFileProbe::difference(current, expected)) {
            // A write that changed no byte: the file is still what the change left,
            // a file of its own with its own times, which go back as the bytes would.
            if (const int err = JournalFileProbe::restoreDates(path, target, true); err != 0)
                return leftAlone(systemError(err));
            if (const int err = JournalFileProbe::probe(path, result.state); err != 0)
                return gone(err);
            // probe() fills in no fingerprint. The bytes were not touched, so the one computed
            // above still holds.
            result.state.hash = current.hash;
            result.state.tailHash = current.tailHash;
            result.state.headSize = current.headSize;
            result.ok = true;
            return result;
        }
        // Either the replacement never happened (the run was cut short before it),
        // or an undo or redo put it there and could not write its mark: then the
        // file was this change's before, and the way back keeps that.
        const bool putHereByUs = !keepFor || !keepFor->afterBlob.isEmpty();
        // A redo (no `keepFor`) always counts as ours. An undo does only if the change has an
        // `afterBlob`, the sign that an earlier undo got as far as keeping the content; otherwise
        // `captured` stays the file as found.
        if (putHereByUs)
            result.captured = expected;
        result.ok = true;
        result.state = current;
        return result;
    }
    if (const auto differs = JournalFileProbe::difference(current, expected))
        return leftAlone(*differs);

    bool ok = false;
    if (keepFor) {
        // What is there now is kept for a redo, as compactly as the old side was,
        // and noted before the file changes: should the mark after it fail (a full
        // disk), a later run finds the file back and the redo still has its copy.
        const bool sameTail = current.headSize >= 0 && target.headSize >= 0
                              && current.tailHash == target.tailHash;
        // With an equal tail only the head is kept: for a 5,000,000 byte JPEG with a `headSize` of
        // 40,000, bytes 0 to 39,999 are read. Otherwise -1 reads the whole file.
        const QByteArray bytes =
            JournalFileProbe::readBytes(path, 0, sameTail ? current.headSize : -1, ok);
        if (!ok)
            return leftAlone(QStringLiteral("it could not be read"));
        result.blobKind = sameTail ? QStringLiteral("head") : QStringLiteral("file");
        // The blob is stored before the note that names it, so no note is written for a blob that
        // failed to store. If either fails, the method returns with the file untouched.
        UndoJournal::Status kept = m_journal.storeBlob(bytes, result.blob);
        if (kept.ok()) {
            nlohmann::ordered_json note;
            note["keeping"] = keepFor->index;
            note["afterBlob"] = result.blob.toStdString();
            note["afterBlobKind"] = result.blobKind.toStdString();
            kept = m_journal.append(m_stepId, note);
        }
        if (!kept.ok())
            return leftAlone(QStringLiteral("the undo history could not keep its present "
                                            "content for a redo (%1)")
                                 .arg(kept.text));
    }

    const std::optional<QByteArray> saved = m_journal.readBlob(
        blob, kind == QLatin1String("head") ? target.headSize : target.size.value_or(-1));
    if (!saved)
        return leftAlone(QStringLiteral("the copy kept to restore it is missing or damaged"));
    QByteArray bytes = *saved;
    if (kind == QLatin1String("head")) {
        // The present head must be measurable, as its size tells where the tail to be reused
        // begins.
        if (current.headSize < 0)
            return leftAlone(QStringLiteral("it is no longer a JPEG image"));
        // The offset is the present head's size, not the target's. With a kept head of 38,000
        // bytes and a present one of 40,000, the tail is read from 40,000 and joined at 38,000.
        bytes += JournalFileProbe::readBytes(path, current.headSize, -1, ok);
        if (!ok)
            return leftAlone(QStringLiteral("it could not be read"));
    }
    // The last check before the file is touched. It catches a head joined to a tail that does not
    // belong to it, and it also refuses when no target hash was recorded, since a digest is never
    // empty.
    if (JournalFileProbe::digest(bytes) != target.hash)
        return leftAlone(QStringLiteral("the kept copy does not rebuild it exactly"));

    // Undo itself is not a step to undo.
    const AtomicFile::Result written = AtomicFile::replace(
        JournalStepHandle::unrecorded(), path,
        [&bytes](QIODevice &out) { return out.write(bytes) == bytes.size(); },
        AtomicFile::Links::Refuse);
    if (!written.ok)
        return leftAlone(written.error);
    // The bytes are already back at this point. If this fails, a later try finds the target's hash
    // and takes the equal-bytes branch above.
    if (const int err = JournalFileProbe::restoreDates(path, target, true); err != 0)
        return leftAlone(systemError(err));
    if (const int err = JournalFileProbe::probe(path, result.state); err != 0)
        return gone(err);
    // The digest check proved these bytes to be the target's, so its fingerprint is reused without
    // reading the file again.
    result.state.hash = target.hash;
    result.state.tailHash = target.tailHash;
    result.state.headSize = target.headSize;
    result.ok = true;
    return result;
}

Result JournalChangeReverser::undoTrash(const JournalChange &change,
                                       const std::optional<JournalFileState> &expected)
{
    // The recorded place counts only for a completed change, and only while something is there;
    // otherwise the Trash folders are searched for the file's identity.
    QString trashed = change.completed ? change.after.path : QString();
    if (trashed.isEmpty() || !QFileInfo::exists(trashed))
        trashed = findInTrash(change.before);
    if (trashed.isEmpty()) {
        // Back already: a run whose mark could not be written.
        if (std::optional<Result> back =
                alreadyAt(change.before.path, change.before,
                          expected.value_or(change.completed ? change.after : change.before)))
            return *back;
        return leftAlone(QStringLiteral("it is no longer in the Trash"));
    }
    JournalFileState want = expected.value_or(change.completed ? change.after : change.before);
    // The search may have found the item somewhere other than recorded, so the expected state gets
    // the path really used.
    want.path = trashed;
    Result result = move(trashed, change.before.path, want,
                         QStringLiteral("its old name %1 is now taken by another file")
                             .arg(quotedName(change.before.path)));
    if (result.ok) {
        // The Trash's note on the item goes with it, as a file manager's restore does.
        const QFileInfo item(trashed);
        // For Trash/files/a.jpg this is Trash/info/a.jpg.trashinfo. It is removed only after the
        // move succeeded, and a failure to remove it does not fail the undo.
        QFile::remove(item.absolutePath() + QStringLiteral("/../info/") + item.fileName()
                      + QStringLiteral(".trashinfo"));
    }
    return result;
}

Result JournalChangeReverser::redoTrash(const JournalChange &change,
                                       const JournalFileState &expected)
{
    return moveToTrash(change.before.path, expected);
}

// Redoes a creation by bringing the file back from where its undo put it. Unlike undoTrash() it
// looks only at the recorded place and does not search the Trash.
Result JournalChangeReverser::fromTrash(const JournalFileState &trashed, const QString &to,
                                       const JournalFileState &expected)
{
    if (trashed.path.isEmpty() || !QFileInfo::exists(trashed.path)) {
        // The identity comes from `expected`, while `trashed` becomes `captured`, so the result
        // still tells where in the Trash the file had been.
        if (std::optional<Result> back = alreadyAt(to, expected, trashed))
            return *back;
        return leftAlone(QStringLiteral("it is no longer in the Trash"));
    }
    JournalFileState want = expected;
    want.path = trashed.path;
    Result result = move(trashed.path, to, want,
                         QStringLiteral("the name %1 is now taken by another file")
                             .arg(quotedName(to)));
    if (result.ok) {
        const QFileInfo item(trashed.path);
        QFile::remove(item.absolutePath() + QStringLiteral("/../info/") + item.fileName()
                      + QStringLiteral(".trashinfo"));
    }
    return result;
}

// Serves both the undo of a creation and the redo of a trashing. `state.path` of the result is the
// place in the Trash, which the way back needs to find the file.
Result JournalChangeReverser::moveToTrash(const QString &path, const JournalFileState &expected)
{
    JournalFileState current;
    if (const int err = JournalFileProbe::probe(path, current); err != 0) {
        // In the Trash already: a run whose mark could not be written.
        if (const QString trashed = findInTrash(expected); !trashed.isEmpty()) {
            Result result;
            result.ok = true;
            result.captured = expected;
            JournalFileProbe::probe(trashed, result.state);
            // Set apart from the probe, whose error is ignored: if it fails early it leaves the
            // path unset.
            result.state.path = trashed;
            return result;
        }
        return gone(err);
    }
    if (const auto differs = JournalFileProbe::difference(current, expected))
        return leftAlone(*differs);
    QString error;
    const QString trashed = trashItem(path, error);
    // An empty name is the only sign of failure from trashItem(); `error` holds the reason.
    if (trashed.isEmpty())
        return leftAlone(error);
    Result result;
    result.ok = true;
    result.captured = current;
    // The move is done, so a failed probe does not turn it into a refusal; the path at least is
    // recorded.
    if (JournalFileProbe::probe(trashed, result.state) != 0)
        result.state.path = trashed;
    return result;
}

} // namespace tarvik
