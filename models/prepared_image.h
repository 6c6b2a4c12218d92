#pragma once

#include <QString>

namespace tarvik {

// An image ready to be sent as an image block: JPEG bytes in base64.
struct PreparedImage
{
    QString base64Data;
    QString mediaType; // always "image/jpeg"
};

} // namespace tarvik
