// The texture that a video view draws with. Every call needs the view's context to be current; the texture goes with
// that context.
#pragma once

#include "image/buffer/image_buffer.h"

namespace tolvane {

class LGLTexture {
public:
    // A rectangle texture if one is wanted and the driver has them, else a square whose side is a power of two.
    bool Create(bool rectangle);

    // The image is BGRA.
    void Upload(const LImageBuffer& image);

    // Stretches the uploaded image over the target, which counts from the top left of a view of that size.
    void Draw(const LRectangle& target, LSize view) const;

private:
    unsigned m_name = 0;
    unsigned m_kind = 0;
    float m_right = 0; // the texture coordinates of the image's far corner
    float m_bottom = 0;
};

} // namespace tolvane
