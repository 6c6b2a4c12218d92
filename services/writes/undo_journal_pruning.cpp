#include "services/writes/undo_journal.h"

#include "services/writes/journal_step_files.h"

#include <QDateTime>
#include <QFile>

#include <set>
#include <tuple>

namespace tarvik {

// What a journal keeps: the steps that can still be undone or redone, within
// its limits on steps and bytes, and the blobs those steps need.

namespace {

// Blobs this young may belong to a step another process is still recording.
constexpr qint64 blobGraceSeconds = 120;

} // namespace

using JournalStepFiles::idOf;

void UndoJournal::prune()
{
    QList<QFileInfo> files = JournalStepFiles::in(stepsFolder());
    bool removed = false;
    // A new step ends what could be redone: those steps go first.
    while (!files.isEmpty()) {
        const JournalStep last = readStep(files.last().absoluteFilePath(), idOf(files.last()));
        if (!last.undone)
            break;
        QFile::remove(files.takeLast().absoluteFilePath());
        removed = true;
    }
    const QFileInfoList blobs =
        QDir(blobsFolder()).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    qint64 total = 0;
    for (const QFileInfo &file : files)
        total += file.size();
    for (const QFileInfo &blob : blobs)
        total += blob.size();
    // Room for the step about to begin; the common case reads no step.
    if (!removed && files.size() < m_maxSteps && total <= m_maxBytes)
        return;

    std::vector<std::set<QString>> uses;
    for (const QFileInfo &file : files) {
        std::set<QString> names;
        for (const JournalChange &change : readStep(file.absoluteFilePath(), idOf(file)).changes) {
            names.insert(change.beforeBlob);
            names.insert(change.afterBlob);
        }
        uses.push_back(std::move(names));
    }
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const auto sizeKept = [&] {
        std::set<QString> used;
        for (const std::set<QString> &names : uses)
            used.insert(names.begin(), names.end());
        qint64 size = 0;
        for (const QFileInfo &file : files)
            size += file.size();
        for (const QFileInfo &blob : blobs) {
            if (used.count(blob.fileName()) != 0)
                size += blob.size();
        }
        return std::pair{size, used};
    };
    auto [kept, used] = sizeKept();
    while (!files.isEmpty() && (files.size() >= m_maxSteps || kept > m_maxBytes)) {
        QFile::remove(files.takeFirst().absoluteFilePath());
        uses.erase(uses.begin());
        std::tie(kept, used) = sizeKept();
    }
    // What no step needs any more goes; a young blob may belong to a step that
    // another process is recording right now.
    for (const QFileInfo &blob : blobs) {
        const bool young = now - blob.lastModified().toSecsSinceEpoch() < blobGraceSeconds;
        if (used.count(blob.fileName()) == 0 && !young)
            QFile::remove(blob.absoluteFilePath());
    }
}

} // namespace tarvik
