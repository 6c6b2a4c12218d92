#pragma once

#include <QColor>

namespace tarvik {

// Colours the views share, so a problem looks the same in every dialog.
inline const QColor problemRed(0xd3, 0x2f, 0x2f);
inline const QColor warningOrange(0xef, 0x6c, 0x00);
// The map's pins and the grey of a tile that is still loading.
inline const QColor pinRed(0xe5, 0x39, 0x35);
inline const QColor loadingGrey(0xe0, 0xe0, 0xe0);

} // namespace tarvik
