#pragma once

#include <QtGlobal>

namespace tarvik::jpeg {

// The markers of a JPEG stream that the segment walkers look for.
inline constexpr uchar markerPrefix = 0xFF;
inline constexpr uchar tem = 0x01;
inline constexpr uchar soi = 0xD8;
inline constexpr uchar eoi = 0xD9;
inline constexpr uchar sos = 0xDA;
inline constexpr uchar app1 = 0xE1;
inline constexpr uchar app13 = 0xED;

// A marker with no length after it (TEM and the restart markers).
inline constexpr bool isStandalone(uchar marker)
{
    return marker == tem || (marker >= 0xD0 && marker <= 0xD7);
}

} // namespace tarvik::jpeg
