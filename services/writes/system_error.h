#pragma once

#include <QString>

#include <cstring>

namespace tarvik {

// The system's words for an errno value, as the failure messages quote them.
inline QString systemError(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

} // namespace tarvik
