#pragma once

#include "models/journal_step_handle.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace tarvik {

// The temporary files Tarvik writes beside a user's file before they take its
// place, and the sweeping of those a killed run left behind. Their names are
// short whatever the file's name ("." "tarvik-" the process's id "-" six random
// characters), so that they fit any folder a legal name fits, and they carry
// the id of the process that writes them, so that a later run tells a leftover
// from a replacement another Tarvik is still writing.
class LeftoverFiles
{
public:
    // A QTemporaryFile template for a temporary file in `folder`.
    static QString temporaryTemplate(const QString &folder);

    // Whether a name in a folder listing has the form of our temporary files.
    static bool looksLikeOurs(const char *name);

    // Removes, of `names` in `folder` (or of every entry there when none are
    // given), the temporary files of ours that no live process is writing: regular
    // files of this user, named as above, whose process has ended (or that are a
    // day old, for an id used again since). Gives the names removed.
    static QStringList sweep(const QString &folder, const QList<QByteArray> &names);
    static QStringList sweep(const QString &folder);

    // Sweeps `folder` once in this process, before the first change to a file
    // in it; what was removed becomes a notice of `step`.
    static void sweepBeforeWriting(const JournalStepHandle &step, const QString &folder);

    // "Removed 2 temporary files an interrupted change left in /photos".
    static QString report(const QString &folder, qsizetype count);
};

} // namespace tarvik
