// An OpenGL context, of the compatibility profile, that draws over a control. Main thread only.
#pragma once

#include "gui/core/window_base.h"

#include <memory>

namespace tolvane {

// Without a context, every operation is harmless.
class GlContext {
public:
    GlContext();
    ~GlContext();

    // False when the system has no OpenGL to give. A new context is left current, with the depth test and alpha
    // blending on; one that exists is kept.
    bool Attach(LWindowBase& window, int id);
    void Release();
    bool IsAttached() const;

    // Whether a texture's sides may be other than powers of two.
    bool HasRectangleTextures() const;
    // In the pixels of the screen, which may be finer than the toolkit's.
    PixelSize GetDrawableSize() const;

    // Without `enable`, nothing is presented until it is given again.
    bool MakeCurrent(bool enable);
    // Starts a frame: makes the context current, and clears its colour and depth buffers.
    bool MakeCurrentForView();
    // Presents the frame.
    void Flush();
    static void ClearCurrent();

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

} // namespace tolvane
