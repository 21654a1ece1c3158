/*
 * Loads pictures from drawings, image files and pixel buffers into handles that share a picture,
 * and paints them. A Picture has a natural size and is rendered at whatever size is asked for; a
 * drawing keeps its source and is rasterised on demand. Resizing and filtering therefore wrap the
 * old Picture in a new one and touch no pixels until something is drawn. The drawing methods all
 * end in DrawPartEx, which takes the render size from the painter's transform. The program's own
 * art goes through one cache, guarded by a mutex.
 */
#include "gui/paint/gui_image.h"

#include "base/file.h"
#include "base/folders.h"
#include "base/path.h"
#include "gui/paint/paint_context.h"
#include "gui/widgets/picture.h"
#include "gui/widgets/qt_paint.h"
#include "image/buffer/image_buffer.h"

#include <QApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPainter>
#include <QStyle>
#include <QSvgRenderer>

#include <cmath>
#include <map>

namespace tolvane {
namespace {

constexpr QSize kFileIconPixels(64, 64);

// Qt would open the file by its name, and wait on a pipe for ever; it is given one that is opened already. The name
// stays, for the readers of pictures that go by the extension.
std::unique_ptr<QFile> OpenForQt(const std::string& path)
{
    Descriptor opened = OpenRegularFile(path);
    auto file = std::make_unique<QFile>(QString::fromStdString(path));
    // On success QFile takes over closing the descriptor, so `opened` gives it up just after this
    // test. Releasing it earlier would leak it when the open fails.
    if (!opened || !file->open(opened.Get(), QFile::ReadOnly, QFile::AutoCloseHandle))
        return nullptr;
    opened.Release();
    return file;
}

LGuiImage LoadDrawing(const std::string& path)
{
    const std::unique_ptr<QFile> file = OpenForQt(path);
    if (!file)
        return {};
    const QByteArray source = file->readAll();
    const QSvgRenderer probe(source);
    if (!probe.isValid() || probe.defaultSize().isEmpty())
        return {};

    // A renderer belongs to the thread that made it, so the picture keeps the source.
    const auto render = [source](QSize size) {
        QImage pixels(size, QImage::Format_ARGB32_Premultiplied);
        pixels.fill(Qt::transparent);
        QPainter painter(&pixels);
        QSvgRenderer(source).render(&painter);
        // The painter must let go of the image before it is returned.
        painter.end();
        return pixels;
    };
    return LGuiImage(std::make_shared<Picture>(probe.defaultSize(), render));
}

// Windows set their pictures anew after every command, so each is read once.
LGuiImage FindArt(const std::string& name)
{
    static std::mutex mutex;
    static std::map<std::string, LGuiImage> loaded;

    const std::lock_guard lock(mutex);
    // A failed load leaves an empty entry, so the next request for that name tries the file again.
    // The lock is held during the load, so two threads cannot read the same drawing at once.
    LGuiImage& art = loaded[name];
    if (art.IsEmpty())
        art = LoadDrawing(PathCombine(PathCombine(GetResourcesFolder(), "art"), name, ".svg"));
    return art;
}

QImage ReadPicture(const std::string& path)
{
    const std::unique_ptr<QFile> file = OpenForQt(path);
    return file ? QImageReader(file.get()).read() : QImage();
}

QImage ReadThumbnail(const QFileInfo& info)
{
    const std::unique_ptr<QFile> file = OpenForQt(info.filePath().toStdString());
    if (!file)
        return {};
    QImageReader reader(file.get());
    const QSize size = reader.size();
    // Pictures are shrunk, never enlarged: 640 by 480 becomes 64 by 48. A strip of 1000 by 10
    // would shrink to 64 by 0, hence the lower bound of 1.
    if (size.width() > kFileIconPixels.width() || size.height() > kFileIconPixels.height())
        reader.setScaledSize(size.scaled(kFileIconPixels, Qt::KeepAspectRatio).expandedTo({1, 1}));
    return reader.read();
}

QIcon FileTypeIcon(const QFileInfo& file)
{
    if (file.isDir())
        return QApplication::style()->standardIcon(QStyle::SP_DirIcon);
    const QMimeType type = QMimeDatabase().mimeTypeForFile(file, QMimeDatabase::MatchExtension);
    const QIcon plainFile = ToQIcon(LGuiImage(ImageId::File));
    return QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName(), plainFile));
}

double Luma(QRgb pixel)
{
    return 0.3 * qRed(pixel) + 0.59 * qGreen(pixel) + 0.11 * qBlue(pixel);
}

// Opaque pure green gives 0.59 * 255 = 150.45, so grey 150 with alpha 127.
QRgb Greyed(QRgb pixel)
{
    const int grey = qRound(Luma(pixel));
    return qRgba(grey, grey, grey, qAlpha(pixel) / 2);
}

// Cuts the saturation to a quarter, darkens, then squeezes the result towards the middle. White
// ends at 137 (255 - 89.25 = 165.75, then 127.5 + 0.25 * 38.25) and black at 73, so no clamping is
// needed.
QRgb Dimmed(QRgb pixel)
{
    constexpr double kSaturation = 0.25;
    constexpr double kBrightness = -0.35 * 255;
    constexpr double kContrast = 0.25;
    constexpr double kMiddle = 127.5;

    const auto dim = [luma = Luma(pixel)](double component) {
        const double darkened = std::lerp(luma, component, kSaturation) + kBrightness;
        return qRound(std::lerp(kMiddle, darkened, kContrast));
    };
    return qRgba(dim(qRed(pixel)), dim(qGreen(pixel)), dim(qBlue(pixel)), qAlpha(pixel));
}

// The new picture keeps the old one alive and filters after rendering, so a filtered drawing is
// still sharp at the size asked for.
LGuiImage Filtered(const std::shared_ptr<const Picture>& picture, QRgb (*filter)(QRgb))
{
    const auto render = [picture, filter](QSize size) {
        // The filters need colours that are not premultiplied: Dimmed lifts black to 73, which
        // would exceed the alpha of a transparent pixel.
        QImage pixels = picture->Render(size).convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < pixels.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(pixels.scanLine(y));
            std::transform(row, row + pixels.width(), row, filter);
        }
        return pixels.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    return LGuiImage(std::make_shared<Picture>(picture->GetSize(), render));
}

// How many of the device's pixels something of that size covers.
QSize DevicePixels(const QPainter& painter, QSizeF size)
{
    // The device transform holds both the context's scaling and the screen's pixel ratio: at a
    // total scale of 2, 100 by 50 becomes 200 by 100.
    return painter.deviceTransform().mapRect(QRectF({}, size)).size().toSize();
}

} // namespace

bool LGuiImage::LoadById(ImageId id)
{
    for (const ArtFile& art : kArtFiles) {
        if (art.id == id)
            return LoadByName(art.name);
    }
    // ImageId::None has no entry in the table and ends here.
    Release();
    return false;
}

bool LGuiImage::LoadByName(std::string_view artName)
{
    *this = FindArt(std::string(artName));
    return !IsEmpty();
}

bool LGuiImage::LoadFile(const std::string& path)
{
    *this = HasExtension(path, ".svg") ? LoadDrawing(path) : FromQImage(ReadPicture(path));
    return !IsEmpty();
}

bool LGuiImage::LoadFileIcon(const std::string& path)
{
    const QFileInfo file(QString::fromStdString(path));
    const QImage thumbnail = ReadThumbnail(file);
    *this = FromQImage(thumbnail.isNull() ? FileTypeIcon(file).pixmap(kFileIconPixels).toImage() : thumbnail);
    return !IsEmpty();
}

bool LGuiImage::SetFromImageBuffer(const LImageBuffer& buffer, bool ignoreAlpha)
{
    // Either conversion copies the pixels.
    const QImage::Format format = ignoreAlpha ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
    *this = FromQImage(ViewAsQImage(buffer).convertToFormat(format));
    return !IsEmpty();
}

void LGuiImage::CopyScaled(const LGuiImage& source, int width, int height)
{
    *this = source;
    Resample(width, height);
}

bool LGuiImage::Resample(int width, int height)
{
    if (IsEmpty() || width < 1 || height < 1)
        return false;
    // The lambda takes the old picture before m_picture is replaced. Rendering still goes to that
    // source, so repeated calls change the natural size without resampling pixels again, and other
    // handles to the old picture are unaffected.
    const auto render = [source = m_picture](QSize size) { return source->Render(size); };
    m_picture = std::make_shared<Picture>(QSize(width, height), render);
    return true;
}

LGuiImageSet LGuiImage::MakeFiltered() const
{
    if (IsEmpty())
        return {};
    return {*this, Filtered(m_picture, Greyed), Filtered(m_picture, Dimmed)};
}

LSize LGuiImage::GetSize() const
{
    if (IsEmpty())
        return {};
    return {m_picture->GetSize().width(), m_picture->GetSize().height()};
}

void LGuiImage::DrawNaturalEx(LPaintContext& context, int x, int y, float alpha) const
{
    DrawInRect(context, LRectangle::FromSize(GetSize()).Moved(x, y), alpha);
}

void LGuiImage::DrawInRect(LPaintContext& context, const LRectangle& target, float alpha) const
{
    // The alpha multiplies the context's: 0.5 inside 0.5 draws at 0.25. The old value is put back
    // afterwards.
    const float outerAlpha = context.GetAlpha();
    context.SetAlpha(outerAlpha * alpha);
    DrawPartEx(context, target, LRectangle::FromSize(GetSize()));
    context.SetAlpha(outerAlpha);
}

void LGuiImage::DrawPartEx(LPaintContext& context, const LRectangle& target, const LRectangle& source) const
{
    QPainter* painter = context.GetPainter();
    if (!painter || IsEmpty() || target.IsEmpty() || source.IsEmpty())
        return;

    // A whole picture is rendered at the size at which it will appear; a part is cut from its natural size.
    const QSize natural = m_picture->GetSize();
    const bool whole = source == LRectangle::FromSize(GetSize());
    const QImage pixels = m_picture->Render(DevicePixels(*painter, whole ? ToQRect(target).size() : natural));
    // The source is given in natural units and must be scaled to rendered pixels: when a 32 by 32
    // picture is rendered at 64 by 64, an 8 by 8 part at 8, 8 becomes 16 by 16 at 16, 16.
    const auto toPixels = QTransform::fromScale(static_cast<double>(pixels.width()) / natural.width(),
                                                static_cast<double>(pixels.height()) / natural.height());
    painter->drawImage(QRectF(ToQRect(target)), pixels, toPixels.mapRect(QRectF(ToQRect(source))));
}

bool RenderArt(LImageBuffer& buffer, ImageId id)
{
    const LGuiImage art(id);
    buffer = ToImageBuffer(ToQImage(art, {art.GetSize().width, art.GetSize().height}));
    return buffer.IsValid();
}

bool LoadDefaultBackgroundImage(LImageBuffer& buffer)
{
    return RenderArt(buffer, ImageId::MenuBackground);
}

} // namespace tolvane
