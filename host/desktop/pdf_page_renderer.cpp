#include "host/desktop/pdf_page_renderer.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <poppler-qt6.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>

namespace tarvik {

namespace {

struct RenderBudget
{
    std::chrono::steady_clock::time_point deadline;
    bool exceeded = false;
};

bool budgetExceeded(const QVariant &payload)
{
    auto *budget = reinterpret_cast<RenderBudget *>(payload.value<quintptr>());
    if (std::chrono::steady_clock::now() > budget->deadline)
        budget->exceeded = true;
    return budget->exceeded;
}

// Poppler adds the page's own /Rotate to any rotation we ask for; asking for the
// opposite draws the page as its media box lies, unrotated.
Poppler::Page::Rotation undoPageRotation(Poppler::Page::Orientation orientation)
{
    switch (orientation) {
    case Poppler::Page::Landscape: // turned 90° clockwise
        return Poppler::Page::Rotate270;
    case Poppler::Page::UpsideDown:
        return Poppler::Page::Rotate180;
    case Poppler::Page::Seascape: // turned 270° clockwise
        return Poppler::Page::Rotate90;
    case Poppler::Page::Portrait:
        break;
    }
    return Poppler::Page::Rotate0;
}

void silencePoppler()
{
    // Poppler reports every oddity of a damaged file on the console; the program
    // keeps no log, and the caller learns of failures from the reply.
    static std::once_flag once;
    std::call_once(once, [] {
        Poppler::setDebugErrorFunction([](const QString &, const QVariant &) {}, QVariant());
    });
}

} // namespace

std::optional<PdfPageRenderer::Fit> PdfPageRenderer::fit(const QSizeF &points, int maxDimension)
{
    const double w = points.width();
    const double h = points.height();
    const int limit = std::min(maxDimension, maxPixelSide);
    if (!std::isfinite(w) || !std::isfinite(h) || w <= 0 || h <= 0 || limit <= 0)
        return std::nullopt;
    const double scale = std::min(limit / w, limit / h);
    const double pixelWidth = w * scale;
    const double pixelHeight = h * scale;
    if (!std::isfinite(pixelWidth) || !std::isfinite(pixelHeight) || pixelWidth < 1
        || pixelHeight < 1)
        return std::nullopt;
    // Both products are at most `limit`, so the truncation cannot overflow.
    return Fit{QSize(int(pixelWidth), int(pixelHeight)), scale};
}

PdfPageRenderer::Result PdfPageRenderer::render(const QString &path, int maxDimension) const
{
    silencePoppler();
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
    if (!document || document->isLocked() || document->numPages() < 1)
        return {Failure::Open, {}};
    const std::unique_ptr<Poppler::Page> page = document->page(0);
    if (!page)
        return {Failure::Open, {}};

    const Poppler::Page::Orientation orientation = page->orientation();
    QSizeF points = page->pageSizeF(); // as displayed, i.e. with /Rotate applied
    if (orientation == Poppler::Page::Landscape || orientation == Poppler::Page::Seascape)
        points.transpose();
    const std::optional<Fit> fitted = fit(points, maxDimension);
    if (!fitted)
        return {Failure::Context, {}};
    const QSize size = fitted->pixels;
    const double dpi = 72.0 * fitted->scale;

    QImage canvas(size, QImage::Format_RGB32);
    if (canvas.isNull())
        return {Failure::Context, {}};
    canvas.fill(Qt::white);

    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    document->setPaperColor(Qt::white);
    RenderBudget budget{std::chrono::steady_clock::now()
                            + std::chrono::milliseconds(renderTimeLimitMs)};
    const QImage drawn = page->renderToImage(
        dpi, dpi, 0, 0, size.width(), size.height(), undoPageRotation(orientation), nullptr,
        nullptr, &budgetExceeded, QVariant::fromValue(reinterpret_cast<quintptr>(&budget)));
    if (drawn.isNull() || budget.exceeded)
        return {Failure::Render, {}};
    {
        // Whatever the page leaves transparent shows the white underneath.
        QPainter painter(&canvas);
        painter.drawImage(0, 0, drawn);
    }

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!canvas.save(&buffer, "PNG"))
        return {Failure::Encode, {}};
    return {Failure::None, png};
}

} // namespace tarvik
