#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace tarvik {

// What a folder's file system keeps of a modification time. Each kind stores its
// own range (ext4 nothing before 1901-12-13, FAT and exFAT nothing before 1980)
// and clamps a time outside it without an error, so a change that sets one is
// told beforehand what will be kept.
class FileTimeLimits
{
public:
    // The time (nanoseconds since the epoch) a file in `folder` would keep when
    // given `wantedNs`: that time, or the nearest the file system holds. Blocking:
    // for a time outside the years every file system holds, a scratch file is
    // given the time in that folder and read back. Nothing when it cannot tell.
    static std::optional<qint64> keptModifiedNs(const QString &folder, qint64 wantedNs);

    // Whether a kept time differs from the wanted one by more than the grain of
    // a coarse file system (two seconds).
    static bool differs(qint64 keptNs, qint64 wantedNs);
};

} // namespace tarvik
