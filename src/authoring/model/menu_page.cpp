/*
 * Builds menu pages and draws them: the background, fitted to the canvas by its mode, then labels
 * and buttons. A page holds a shared MenuBackground, which keeps a path and a serial number but no
 * pixels; Load reads the file or returns the picture cached last. When a load fails, the page is
 * still drawn on black and the reason is passed up, where ReportUndrawnMenu can turn it into the
 * task's error.
 */
#include "authoring/model/menu_page.h"

#include "base/file.h"
#include "base/file_system.h"
#include "base/text.h"
#include "gui/paint/image_paint_context.h"
#include "image/buffer/alpha.h"
#include "image/buffer/blit.h"
#include "image/buffer/scale.h"
#include "image/codecs/image_file.h"

#include <atomic>
#include <cerrno>
#include <cmath>
#include <mutex>

namespace tolvane {
namespace {

// The largest part of the source, around its centre, that has the shape of the canvas.
LRectangle GetCropArea(LSize source, LSize canvas)
{
    // The width that the source's full height would need for the canvas's shape, and below the
    // reverse. For a 1600x1200 source on 1920x1080 they are 2133 and 900, so 300 rows are excess
    // and the area is 1600x900 from y 150.
    const float fittingWidth = float(canvas.width) * float(source.height) / float(canvas.height);
    const float fittingHeight = float(canvas.height) * float(source.width) / float(canvas.width);
    const float excessX = std::max(0.0f, float(source.width) - fittingWidth);
    const float excessY = std::max(0.0f, float(source.height) - fittingHeight);
    const auto rounded = [](float value) { return int(std::lround(value)); };
    return LRectangle::FromSize(rounded(excessX / 2), rounded(excessY / 2),
                                std::max(1, source.width - rounded(excessX)),
                                std::max(1, source.height - rounded(excessY)));
}

LImageBuffer FitBackground(const LImageBuffer& source, LSize canvas, BackgroundMode mode)
{
    // The picture keeps its own size here; RenderBackground centres it.
    if (mode == BackgroundMode::None)
        return source;
    const LRectangle area = mode == BackgroundMode::Crop ? GetCropArea(source.GetSize(), canvas) : source.GetBounds();
    LImageBuffer fitted;
    ResizeImageRectSilent(source, fitted, area, canvas.width, canvas.height, mode == BackgroundMode::Letterbox,
                          ResizeFilter::Linear);
    return fitted;
}

} // namespace

DvdMenuItem& DvdMenuPgc::AddItem(int x, int y, int width, int height, std::string_view text, const LImageBuffer* image)
{
    DvdMenuItem& item = buttons.emplace_back();
    item.x = x;
    item.y = y;
    item.width = width;
    item.height = height;
    item.SetText(text);
    if (image)
        item.image = std::make_shared<const LImageBuffer>(*image);
    return item;
}

MenuBackground::MenuBackground(std::string path) : m_path(std::move(path))
{
    static std::atomic<uint64_t> opened = 0;
    // Serials begin at 1, so the cache's initial 0 matches no background.
    m_serial = ++opened;
}

std::shared_ptr<const MenuBackground> MenuBackground::Open(const std::string& path, bool* tooLarge)
{
    auto background = std::make_shared<const MenuBackground>(path);
    // The picture read for this test stays cached, so drawing it next needs no second read.
    return background->Load(tooLarge) ? background : nullptr;
}

std::shared_ptr<const LImageBuffer> MenuBackground::Load(bool* tooLarge) const
{
    // The pages of a menu come one after another, most of them with the picture of the page before.
    static std::mutex lock;
    static uint64_t lastSerial = 0;
    static std::shared_ptr<const LImageBuffer> last;
    // Held during the read as well, so another thread that wants a background waits for it.
    const std::scoped_lock locked(lock);
    // Compared by serial, not path, so that a file opened anew is read again. A hit leaves
    // `tooLarge` as the caller set it.
    if (last && lastSerial == m_serial)
        return last;
    // Lets go of the old picture before the new one is read, so that the cache does not hold it
    // while memory is needed for both. A failed load thus leaves the cache empty.
    last = nullptr;
    LImageBuffer loaded;
    auto opaque = std::make_shared<LImageBuffer>();
    LSilentTaskContext task;
    ImageLoadRequest request{m_path};
    const bool isRead = LoadImageFromFile(task, loaded, request) == TaskResult::Done;
    const bool isFlattened = isRead && FlattenAlpha(loaded, *opaque, kOpaqueBlack);
    if (tooLarge)
        *tooLarge = request.tooLarge || (isRead && !isFlattened); // a copy that there was no memory for
    if (!isFlattened)
        return nullptr;
    lastSerial = m_serial;
    last = std::move(opaque);
    return last;
}

std::string MenuBackground::DescribeFailure(bool tooLarge) const
{
    std::string reason = "cannot be read as a picture";
    // Examines the file afresh, since the load handed back no reason beyond `tooLarge`. Each errno
    // is read right after the call that set it. A file that passes all these tests was readable
    // but not as a picture.
    if (const std::optional<FileInfo> info = GetFileInfo(m_path); !info)
        reason = errno == ENOENT || errno == ENOTDIR ? "cannot be found" : "cannot be read: " + SystemErrorText(errno);
    else if (info->kind != FileInfo::Kind::Regular)
        reason = "is not a regular file";
    else if (tooLarge)
        reason = "is too large to hold in memory";
    else if (!OpenRegularFile(m_path))
        reason = "cannot be read: " + DescribeOpenError(errno);
    return FormatString("its background %s %s", EscapeName(m_path), reason);
}

bool DvdMenuPgc::SetBackgroundImage(const std::string& path, BackgroundMode mode)
{
    SetBackground(MenuBackground::Open(path), mode);
    return m_background != nullptr;
}

void DvdMenuPgc::SetBackground(std::shared_ptr<const MenuBackground> picture, BackgroundMode mode)
{
    m_background = std::move(picture);
    m_backgroundMode = mode;
}

void DvdMenuPgc::ShareBackgroundOf(const DvdMenuPgc& other)
{
    // Both pages now refer to one serial, so drawing them in succession reads the file once.
    m_background = other.m_background;
    m_backgroundMode = other.m_backgroundMode;
}

std::optional<std::string> DvdMenuPgc::RenderBackground(LImageBuffer& target, int width, int height) const
{
    // Prepared before the picture is loaded, so that the target is a complete black page on the
    // early returns too.
    target = LImageBuffer(ImagePixelFormat::Bgra, width, height);
    target.FillBlack();
    if (!m_background)
        return std::nullopt;
    bool tooLarge = false;
    const std::shared_ptr<const LImageBuffer> picture = m_background->Load(&tooLarge);
    if (!picture)
        return m_background->DescribeFailure(tooLarge);
    const LImageBuffer fitted = FitBackground(*picture, {width, height}, m_backgroundMode);
    // Negative for a picture larger than the page: 1000 pixels on a width of 720 give x = -140,
    // which keeps the two centres together.
    const LPoint centred{width / 2 - fitted.GetWidth() / 2, height / 2 - fitted.GetHeight() / 2};
    BlitImageSimple(fitted, target, centred, fitted.GetBounds());
    return std::nullopt;
}

std::optional<std::string> DvdMenuPgc::RenderPage(LImageBuffer& target, int width, int height) const
{
    // Kept until the end rather than returned at once, so that the items are drawn even when the
    // background is missing. The titleItems are not drawn here.
    std::optional<std::string> problem = RenderBackground(target, width, height);
    LImagePaintContext context(target);
    for (const DvdMenuItem& item : textItems)
        item.Draw(context);
    for (const DvdMenuItem& item : buttons)
        item.Draw(context);
    return problem;
}

TaskResult ReportUndrawnMenu(LTaskContext& task, const std::string& problem)
{
    // The problem completes this sentence, so it must begin in lower case and have no full stop,
    // as DescribeFailure words it.
    return task.ErrorF("The disc menu could not be drawn, so nothing was written: %s.", problem);
}

} // namespace tolvane
