#pragma once

#include <QByteArray>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <optional>

namespace tarvik {

// Renders the first page of a PDF as a PNG thumbnail on white, on Poppler.
class PdfPageRenderer
{
public:
    enum class Failure { None, Open, Context, Render, Encode };

    struct Result
    {
        Failure failure = Failure::None;
        QByteArray png;
    };

    // The longer side never exceeds this, whatever a caller asks for: a 4096 × 4096
    // bitmap already takes 64 MB.
    static constexpr int maxPixelSide = 4096;
    // A page that takes longer than this to draw (a malformed or hostile file)
    // is given up as a render failure.
    static constexpr int renderTimeLimitMs = 10000;

    Result render(const QString &path, int maxDimension) const;

    struct Fit
    {
        QSize pixels;
        double scale = 0; // pixels per point
    };

    // The page scaled so that its longer side is maxDimension (capped), each side
    // truncated toward zero; nothing when that leaves no pixels or the page size
    // is not a size.
    static std::optional<Fit> fit(const QSizeF &points, int maxDimension);
};

} // namespace tarvik
