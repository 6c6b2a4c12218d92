#pragma once

#include <QIODevice>
#include <QString>

#include <functional>

// The one way Tarvik rewrites a user's file: the new content goes to a temporary
// file in the same folder, is flushed to disk, takes the original's permissions
// and its creation record, and only then is renamed over the original. Any
// failure leaves the original byte for byte as it was.
class AtomicFile
{
public:
    struct Result
    {
        bool ok = false;
        QString error; // the system's text, or a short reason
    };

    // `write` fills the replacement; returning false abandons it.
    // A file the user may not write is refused: the rename would bypass its mode.
    static Result replace(const QString &path, const std::function<bool(QIODevice &)> &write);

    // Name of the extended attribute that records a creation date set by Tarvik.
    static constexpr const char *createdAttribute = "user.tarvik.created";
};
