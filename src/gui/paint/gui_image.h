// Pictures for windows and paint contexts. A handle is cheap to copy: copies share a picture that never changes.
// The program's own art stays a drawing, so it is sharp at every size and on every screen.
#pragma once

#include "gui/paint/image_ids.h"
#include "image/buffer/rectangle.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

class LImageBuffer;
class LPaintContext;
class Picture;
struct LGuiImageSet;

class LGuiImage {
public:
    LGuiImage() = default;
    // Empty for ImageId::None and when the file is missing.
    explicit LGuiImage(ImageId id) { LoadById(id); }
    explicit LGuiImage(std::shared_ptr<const Picture> picture) : m_picture(std::move(picture)) {}

    // Each of these replaces the picture, and leaves the handle empty when it fails.
    bool LoadById(ImageId id);
    bool LoadByName(std::string_view artName);
    bool LoadFile(const std::string& path);
    // The file itself when it is a picture, otherwise the desktop's icon for its type.
    bool LoadFileIcon(const std::string& path);
    bool SetFromImageBuffer(const LImageBuffer& buffer, bool ignoreAlpha = false);
    void CopyScaled(const LGuiImage& source, int width, int height);
    void Release() { m_picture.reset(); }

    // Fails, and changes nothing, for an empty handle or a size below 1.
    bool Resample(int width, int height);
    LGuiImageSet MakeFiltered() const;

    bool IsEmpty() const { return !m_picture; }
    // 0 by 0 when empty.
    LSize GetSize() const;
    const std::shared_ptr<const Picture>& GetPicture() const { return m_picture; }

    // An empty handle draws nothing.
    void DrawNatural(LPaintContext& context, int x, int y) const { DrawNaturalEx(context, x, y, 1); }
    void DrawNaturalEx(LPaintContext& context, int x, int y, float alpha) const;
    void DrawScaled(LPaintContext& context, const LRectangle& target) const { DrawInRect(context, target, 1); }
    void DrawInRect(LPaintContext& context, const LRectangle& target, float alpha) const;
    // Draws what would lie in `area` if the whole picture were drawn at the origin.
    void DrawPart(LPaintContext& context, const LRectangle& area) const { DrawPartEx(context, area, area); }
    void DrawPartEx(LPaintContext& context, const LRectangle& target, const LRectangle& source) const;

    bool operator==(const LGuiImage&) const = default;

private:
    std::shared_ptr<const Picture> m_picture;
};

using LGuiIcon = LGuiImage;
using LGuiJPG = LGuiImage;
using LGuiImageList = std::vector<LGuiImage>;

// The looks of a button's picture.
struct LGuiImageSet {
    LGuiImage normal;
    LGuiImage disabled; // grey, at half opacity
    LGuiImage dimmed;   // darkened, for a pressed button
};

// Makes `buffer` a BGRA image of one of the program's pictures, at its own size.
bool RenderArt(LImageBuffer& buffer, ImageId id);
// The backdrop of a disc menu that has none of its own.
bool LoadDefaultBackgroundImage(LImageBuffer& buffer);

} // namespace tolvane
