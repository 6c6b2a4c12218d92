/*
 * Percent-encodes the original location inside a trashed item's info file. The file is read whole,
 * the text between its Path and DeletionDate keys is cut out, and the file is replaced only when
 * that text is not yet in encoded form.
 */
#include "host/trash_info_repair.h"

#include "services/writes/atomic_file.h"

#include <QFile>
#include <QFileInfo>

namespace tarvik {

void TrashInfoRepair::repair(const QString &trashedPath)
{
    const QFileInfo trashed(trashedPath);
    const QString infoPath = trashed.absolutePath() + QStringLiteral("/../info/")
                             + trashed.fileName() + QStringLiteral(".trashinfo");
    QFile file(infoPath);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray info = file.readAll();
    file.close();
    const QByteArray key = "\nPath=";
    const qsizetype start = info.indexOf(key);
    // Searched from the end, since a raw path may itself contain line breaks.
    const qsizetype end = info.lastIndexOf("\nDeletionDate=");
    if (start < 0 || end < start)
        return;
    const QByteArray raw = info.mid(start + key.size(), end - start - key.size());
    // Encoded text survives decoding and encoding again: "a%20b" comes back unchanged, while "a b"
    // comes back as "a%20b".
    if (QByteArray::fromPercentEncoding(raw).toPercentEncoding("/") == raw)
        return;
    const QByteArray repaired = info.left(start + key.size()) + raw.toPercentEncoding("/")
                                + info.mid(end);
    // The Trash's own index is no file of the user's: not a step to undo.
    AtomicFile::replace(
        JournalStepHandle::unrecorded(), infoPath,
        [&](QIODevice &out) { return out.write(repaired) == repaired.size(); },
        AtomicFile::Links::Refuse);
}


} // namespace tarvik
