#pragma once

class QLocale;

namespace tarvik {

// Installs the window's texts for the locale: Qt's own (standard buttons, file
// dialogs) and the program's, from the catalogues built into the app library.
// English needs no catalogue beyond its plural forms, which the app library loads
// whenever it is loaded. The command line never calls this: it stays English.
void installTranslations(const QLocale &locale);

} // namespace tarvik
