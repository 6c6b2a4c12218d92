#pragma once

#include <QDateTime>
#include <QString>

namespace tarvik {

// One model that the Models API lists for a key.
struct AnthropicModel
{
    QString id;
    QDateTime createdAt; // invalid when the service did not say

    bool operator==(const AnthropicModel &other) const = default;
};

} // namespace tarvik
