#pragma once

#include <QString>

#include <optional>

namespace tarvik {

// Title (headline), caption and description of an image, each optional.
struct ImageMetadata
{
    std::optional<QString> headline;
    std::optional<QString> caption;
    std::optional<QString> description;
};

} // namespace tarvik
