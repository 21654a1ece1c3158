/*
 * Gives a paint context pixels of its own and hands the result to a target. The constructors
 * prepare an image and pass it to Begin, which binds a painter to it. Results go back on
 * destruction or on CommitToImage, or need no return when the pixels are the target's own. The
 * target must outlive its context.
 */
#include "gui/paint/image_paint_context.h"

#include "gui/widgets/qt_paint.h"
#include "image/buffer/convert.h"

#include <QPainter>

namespace tolvane {

struct OffscreenPaintContext::Canvas {
    explicit Canvas(QImage&& image) : pixels(std::move(image)), painter(&pixels) {}

    // Declared before the painter, which draws into it and so must be destroyed first.
    QImage pixels;
    QPainter painter;
};

OffscreenPaintContext::OffscreenPaintContext() = default;
OffscreenPaintContext::~OffscreenPaintContext() = default;

void OffscreenPaintContext::Begin(QImage&& pixels)
{
    // Read before the move, which empties `pixels`.
    const LSize size{pixels.width(), pixels.height()};
    m_canvas = pixels.isNull() ? nullptr : std::make_unique<Canvas>(std::move(pixels));
    Bind(m_canvas ? &m_canvas->painter : nullptr, size, LRectangle::FromSize(size));
}

const QImage& OffscreenPaintContext::GetPixels() const
{
    return m_canvas->pixels;
}

LBitmapPaintContext::LBitmapPaintContext(LGuiImage& target, int width, int height) : m_target(target)
{
    QImage pixels(width, height, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::transparent);
    Begin(std::move(pixels));
}

LBitmapPaintContext::~LBitmapPaintContext()
{
    m_target = CanDraw() ? FromQImage(GetPixels()) : LGuiImage();
}

LImagePaintContext::LImagePaintContext(LImageBuffer& image) : m_image(image)
{
    Refresh();
}

LImagePaintContext::~LImagePaintContext()
{
    CommitToImage();
}

void LImagePaintContext::CommitToImage()
{
    if (!CanDraw() || !m_image.IsValid() || m_image.GetSize() != GetSize())
        return;
    const LImageBuffer drawing = ToImageBuffer(GetPixels());
    if (drawing.IsValid())
        ConvertImage(m_image, drawing);
}

void LImagePaintContext::Refresh()
{
    Begin(ViewAsQImage(m_image).convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

LImageBitmapPaintContext::LImageBitmapPaintContext(LImageBuffer& image)
{
    // This QImage wraps the buffer's own memory, so nothing is copied or written back; any other
    // format leaves the context without a painter.
    if (image.GetPixelFormat() == ImagePixelFormat::Bgra && image.GetWritableData())
        Begin(QImage(image.GetWritableData(), image.GetWidth(), image.GetHeight(),
                     static_cast<qsizetype>(image.GetStride()), QImage::Format_ARGB32));
}

} // namespace tolvane
