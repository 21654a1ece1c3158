/*
 * Holds one texture of either kind and draws it as a single quad. Create settles the kind, Upload
 * fills the texture and works out the far corner's coordinates, and Draw uses both, so they must
 * be called in that order. Upload allocates anew each time, so the image size may change between
 * frames.
 */
#include "gui/controls/gl_texture.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <bit>

namespace tolvane {
namespace {

constexpr size_t kBytesPerPixel = 4;

// 0 when the driver refuses that kind.
GLuint MakeTexture(GLenum kind)
{
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(kind, name);
    // Binding to a kind that the driver does not know raises an error, and Create then falls back
    // to the square kind.
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &name);
        return 0;
    }
    glTexParameteri(kind, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(kind, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(kind, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(kind, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return name;
}

void AddCorner(float s, float t, int x, int y)
{
    glTexCoord2f(s, t);
    glVertex2i(x, y);
}

} // namespace

bool LGLTexture::Create(bool rectangle)
{
    m_kind = GL_TEXTURE_RECTANGLE;
    m_name = rectangle ? MakeTexture(m_kind) : 0;
    if (m_name == 0) {
        m_kind = GL_TEXTURE_2D;
        m_name = MakeTexture(m_kind);
    }
    return m_name != 0;
}

void LGLTexture::Upload(const LImageBuffer& image)
{
    const auto [width, height] = image.GetSize();
    const bool isRectangle = m_kind == GL_TEXTURE_RECTANGLE;
    const int side = int(std::bit_ceil(unsigned(std::max(width, height))));

    glBindTexture(m_kind, m_name);
    // Counted in pixels, not bytes: a stride of 2560 gives 640. This skips any padding at the row
    // ends.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, int(image.GetStride() / kBytesPerPixel));
    glTexImage2D(m_kind, 0, GL_RGBA, isRectangle ? width : side, isRectangle ? height : side, 0, GL_BGRA,
                 GL_UNSIGNED_BYTE, nullptr);
    glTexSubImage2D(m_kind, 0, 0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, image.GetData());

    // A rectangle texture is addressed in pixels, the other kind in fractions of its side.
    const float unit = isRectangle ? 1 : float(side);
    // For 640 by 480, a rectangle texture gives 640 and 480; a square one has side 1024 and gives
    // 0.625 and 0.46875.
    m_right = float(width) / unit;
    m_bottom = float(height) / unit;
}

void LGLTexture::Draw(const LRectangle& target, LSize view) const
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Bottom and top are swapped so that y grows downwards, as in the target.
    glOrtho(0, view.width, view.height, 0, -1, 1);

    glEnable(m_kind);
    glBindTexture(m_kind, m_name);
    glBegin(GL_QUADS);
    AddCorner(0, 0, target.left, target.top);
    AddCorner(m_right, 0, target.right, target.top);
    AddCorner(m_right, m_bottom, target.right, target.bottom);
    AddCorner(0, m_bottom, target.left, target.bottom);
    glEnd();
    glDisable(m_kind);
}

} // namespace tolvane
