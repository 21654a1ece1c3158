// Paint contexts that draw into a picture instead of a window.
#pragma once

#include "gui/paint/gui_image.h"
#include "gui/paint/paint_context.h"

#include <memory>

class QImage;

namespace tolvane {

// The part that the three kinds share. When it has no pixels, CanDraw is false and drawing does nothing.
class OffscreenPaintContext : public LPaintContext {
protected:
    OffscreenPaintContext();
    ~OffscreenPaintContext();

    // Paints into these pixels from now on; into nothing when they are null.
    void Begin(QImage&& pixels);
    // Only while CanDraw.
    const QImage& GetPixels() const;

private:
    struct Canvas;
    std::unique_ptr<Canvas> m_canvas;
};

// Paints a picture that starts transparent, and hands it to `target` when the context is destroyed.
class LBitmapPaintContext : public OffscreenPaintContext {
public:
    LBitmapPaintContext(LGuiImage& target, int width, int height);
    ~LBitmapPaintContext();

private:
    LGuiImage& m_target;
};

// Paints on a copy of an image of any pixel format, and writes the result back when told and when destroyed.
class LImagePaintContext : public OffscreenPaintContext {
public:
    explicit LImagePaintContext(LImageBuffer& image);
    ~LImagePaintContext();

    // Leaves an image whose size has changed in the meantime as it is.
    void CommitToImage();
    // Starts again from the image, after other code has changed it.
    void Refresh();

private:
    LImageBuffer& m_image;
};

// Paints straight on the pixels of a BGRA image, and draws nothing on any other.
class LImageBitmapPaintContext : public OffscreenPaintContext {
public:
    explicit LImageBitmapPaintContext(LImageBuffer& image);
};

} // namespace tolvane
