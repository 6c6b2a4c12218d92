#pragma once

#include <QDir>
#include <QFileInfo>
#include <QList>

namespace tarvik {

// A journal's steps are files named by their number: "<id>.jsonl", oldest first
// when sorted by name (the numbers have a fixed width).
namespace JournalStepFiles {

inline QList<QFileInfo> in(const QString &folder)
{
    return QDir(folder).entryInfoList({QStringLiteral("*.jsonl")}, QDir::Files, QDir::Name);
}

// The step's number, or 0 for a file not named by one.
inline qint64 idOf(const QFileInfo &file)
{
    bool ok = false;
    const qint64 id = file.completeBaseName().toLongLong(&ok);
    return ok ? id : 0;
}

} // namespace JournalStepFiles

} // namespace tarvik
