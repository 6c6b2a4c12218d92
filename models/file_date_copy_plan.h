#pragma once

#include "models/file_item.h"

#include <QDateTime>

namespace tarvik {

// What copying one file's dates onto another will write: the source's created and
// modified times, both shifted by the offset.
class FileDateCopyPlan
{
public:
    FileDateCopyPlan(FileItem source, FileItem target, QDateTime newCreated, QDateTime newModified,
                     qint64 offsetSeconds)
        : m_source(std::move(source)),
          m_target(std::move(target)),
          m_newCreated(std::move(newCreated)),
          m_newModified(std::move(newModified)),
          m_offsetSeconds(offsetSeconds)
    {
    }

    const FileItem &source() const { return m_source; }
    const FileItem &target() const { return m_target; }
    const QDateTime &newCreated() const { return m_newCreated; }
    const QDateTime &newModified() const { return m_newModified; }
    qint64 offsetSeconds() const { return m_offsetSeconds; }

private:
    FileItem m_source;
    FileItem m_target;
    QDateTime m_newCreated;
    QDateTime m_newModified;
    qint64 m_offsetSeconds;
};

} // namespace tarvik
