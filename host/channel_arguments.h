#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace tarvik {

// How the dispatcher reads the kinds of a call's argument. A text is a QString,
// a map a QVariantMap; numbers arrive as int, qlonglong or double.
class ChannelArguments
{
public:
    static constexpr int defaultMaxDimension = 800;

    static std::optional<QString> text(const QVariant &value);
    static std::optional<QVariantMap> map(const QVariant &value);

    // An instant may be any number. A boolean is not a number, and neither is a
    // NaN or an infinity: like any other non-number they count as absent.
    static std::optional<double> instant(const QVariant &value);

    // Only a true integer counts (400.0 and true do not); one that does not fit
    // an int counts as absent too. Absent gives the default.
    static int maxDimension(const QVariant &value);
};

} // namespace tarvik
