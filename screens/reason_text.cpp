/*
 * Turns a service's English reason into the text the window shows. A leading file name is split
 * off, the rest is compared with the known phrases and translated, and the name is put back
 * unchanged. An unknown phrase passes through as it came.
 */
#include "screens/reason_text.h"

#include <QRegularExpression>

namespace tarvik {

namespace {

// The part a reason is about, when it starts with a file's name ("walk.gpx: ...").
struct Named
{
    // Empty when the reason starts with no file name; rest then holds the whole reason.
    QString name;
    QString rest;
};

Named splitName(const QString &reason)
{
    static const QRegularExpression named(QStringLiteral("^([^:\\n]+\\.[A-Za-z0-9]{1,6}): (.*)$"),
                                          QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = named.match(reason);
    if (!match.hasMatch())
        return {QString(), reason};
    return {match.captured(1), match.captured(2)};
}

// The comparisons are exact and case-sensitive, so a phrase reworded in a service falls through to
// English until it is changed here too. Each text is repeated inside tr() because the translation
// tools collect literals.
QString shownBare(const QString &reason)
{
    if (reason == QLatin1String("no EXIF date"))
        return ReasonText::tr("no EXIF date");
    if (reason == QLatin1String("a folder"))
        return ReasonText::tr("a folder");
    if (reason == QLatin1String("is a folder"))
        return ReasonText::tr("is a folder");
    if (reason == QLatin1String("holds no positions"))
        return ReasonText::tr("holds no positions");
    if (reason == QLatin1String("no XML element in it"))
        return ReasonText::tr("no XML element in it");
    if (reason == QLatin1String("is no track log (GPX, KML, NMEA or location-history JSON)"))
        return ReasonText::tr("is no track log (GPX, KML, NMEA or location-history JSON)");
    static const QRegularExpression xml(QStringLiteral("^not valid XML at line (\\d+): (.*)$"),
                                        QRegularExpression::DotMatchesEverythingOption);
    // Both values go into one arg() call, so a "%1" inside the parser's message is not taken for a
    // placeholder.
    if (const QRegularExpressionMatch m = xml.match(reason); m.hasMatch())
        return ReasonText::tr("not valid XML at line %1: %2").arg(m.captured(1), m.captured(2));
    static const QRegularExpression notGpx(
        QStringLiteral("^is XML, but neither GPX nor KML \\((.*)\\)$"));
    if (const QRegularExpressionMatch m = notGpx.match(reason); m.hasMatch())
        return ReasonText::tr("is XML, but neither GPX nor KML (%1)").arg(m.captured(1));
    return reason;
}

} // namespace

QString ReasonText::shown(const QString &reason)
{
    const Named named = splitName(reason);
    const QString rest = shownBare(named.rest);
    return named.name.isEmpty() ? rest : named.name + QStringLiteral(": ") + rest;
}

} // namespace tarvik
