/*
 * Reads call arguments by the type a QVariant really holds, before any conversion, so the text "5"
 * never passes for a number. Text, map and instant give nothing on a mismatch, while maxDimension
 * falls back to its default.
 */
#include "host/channel_arguments.h"

#include <cmath>
#include <limits>

namespace tarvik {

namespace {

bool isSignedInteger(int type)
{
    return type == QMetaType::Int || type == QMetaType::Long || type == QMetaType::LongLong
           || type == QMetaType::Short;
}

bool isUnsignedInteger(int type)
{
    return type == QMetaType::UInt || type == QMetaType::ULong || type == QMetaType::ULongLong
           || type == QMetaType::UShort;
}

} // namespace

std::optional<QString> ChannelArguments::text(const QVariant &value)
{
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

std::optional<QVariantMap> ChannelArguments::map(const QVariant &value)
{
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return value.toMap();
}

std::optional<double> ChannelArguments::instant(const QVariant &value)
{
    const int type = value.typeId();
    if (!isSignedInteger(type) && !isUnsignedInteger(type) && type != QMetaType::Double
        && type != QMetaType::Float)
        return std::nullopt;
    // Integers beyond 2^53 may be rounded here, as a double cannot hold each of them.
    const double number = value.toDouble();
    if (!std::isfinite(number))
        return std::nullopt;
    return number;
}

int ChannelArguments::maxDimension(const QVariant &value)
{
    constexpr qlonglong max = std::numeric_limits<int>::max();
    constexpr qlonglong min = std::numeric_limits<int>::min();
    const int type = value.typeId();
    // Compared as unsigned, since a value of 2^63 or more would not fit a qlonglong.
    if (isUnsignedInteger(type))
        return value.toULongLong() > qulonglong(max) ? defaultMaxDimension : value.toInt();
    if (isSignedInteger(type)) {
        const qlonglong number = value.toLongLong();
        // 3000000000 gives 800, but zero and negative numbers that fit an int pass unchanged: -5
        // stays -5.
        return number < min || number > max ? defaultMaxDimension : int(number);
    }
    return defaultMaxDimension;
}

} // namespace tarvik
