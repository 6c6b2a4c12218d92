#pragma once

#include <QtGlobal>

namespace tarvik {

// What one piece of a track log may take, so that a hostile or broken file is
// refused in bounded time and memory instead of filling it.
namespace trackLimits {

// Bytes of one XML token (an element's text, a tag with its attributes, a
// comment) or of one JSON value or gap between values: a KML <coordinates>
// element of a long trip takes a few MB; a number, a time, a name far less.
inline constexpr qint64 maxPieceBytes = 8 * 1024 * 1024;
// Characters a declared XML entity may expand to. A reference takes at least
// three bytes ("&e;"), so entities can make at most four characters of each
// byte of the file; track logs declare none.
inline constexpr int maxEntityChars = 12;
// Characters of a number or a time: more is no number a logger wrote.
inline constexpr qsizetype maxNumberChars = 64;
// Objects and arrays of a JSON history open at once.
inline constexpr int maxJsonDepth = 256;

} // namespace trackLimits

} // namespace tarvik
