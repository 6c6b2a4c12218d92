/*
 * Spells out bidirectional controls in a name as their code points and leaves every other
 * character as it was.
 */
#include "models/visible_name.h"

namespace tarvik {

bool VisibleName::isBidiControl(char16_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E)
        || (c >= 0x2066 && c <= 0x2069);
}

QString VisibleName::of(const QString &name)
{
    qsizetype first = 0;
    while (first < name.size() && !isBidiControl(name[first].unicode()))
        ++first;
    if (first == name.size())
        return name; // nearly every name: no copy
    // Everything before the first control is taken over as it stands; the loop goes on from there.
    QString shown = name.left(first);
    for (qsizetype i = first; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        // Padded to four hex digits, so 0x061C gives "[U+061C]".
        if (isBidiControl(c))
            shown += QStringLiteral("[U+%1]").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
        else
            shown += name[i];
    }
    return shown;
}

} // namespace tarvik
