#pragma once

#include <QString>

namespace tarvik {

// A file name as the window shows it: the invisible controls that reorder text
// (U+202E RIGHT-TO-LEFT OVERRIDE and the other bidirectional embeddings,
// overrides, isolates and marks) are written out as "[U+202E]", so that
// "invoice\u202Egpj.exe" cannot pass for "invoiceexe.jpg". Only what is shown
// changes; the file keeps its name.
class VisibleName
{
public:
    static QString of(const QString &name);
    static bool isBidiControl(char16_t c);
};

} // namespace tarvik
