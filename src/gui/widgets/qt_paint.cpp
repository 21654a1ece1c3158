/*
 * Converts colours, fonts, images, icons and pixel buffers between the toolkit and Qt. A toolkit
 * image is drawn from a Picture, which renders at the pixel count asked for, so pixmaps and icons
 * multiply their size by the device pixel ratio first. In the other direction, a QImage is wrapped
 * in a Picture whose renderer scales it.
 */
#include "gui/widgets/qt_paint.h"

#include "gui/widgets/picture.h"
#include "image/buffer/convert.h"

#include <QFontInfo>
#include <QIconEngine>
#include <QPainter>

#include <cstring>

namespace tolvane {
namespace {

// Qt's name for the bytes B, G, R, A.
constexpr QImage::Format kBgraFormat = QImage::Format_ARGB32;
// ARGB32 is a 32-bit number in the machine's byte order, so its bytes run B, G, R, A on
// little-endian machines only.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN);

class PictureIconEngine : public QIconEngine {
public:
    explicit PictureIconEngine(const LGuiImage& image) : m_looks(image.MakeFiltered()) {}

    // Only the normal look is passed on; the constructor filters it again to get the disabled one.
    QIconEngine* clone() const override { return new PictureIconEngine(m_looks.normal); }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        // Keeps the proportions: a 32x16 picture asked for 16x16 answers 16x8.
        return m_looks.normal.GetPicture()->GetSize().scaled(size, Qt::KeepAspectRatio);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        const LGuiImage& look = mode == QIcon::Disabled ? m_looks.disabled : m_looks.normal;
        return QPixmap::fromImage(ToQImage(look, actualSize(size, mode, state)));
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, pixmap(rect.size() * painter->device()->devicePixelRatio(), mode, state));
    }

private:
    LGuiImageSet m_looks;
};

} // namespace

QColor ToQColor(LGuiColorAlpha color)
{
    return {color.color.red, color.color.green, color.color.blue, color.alpha};
}

LGuiColor FromQColor(const QColor& color)
{
    return {static_cast<uint8_t>(color.red()), static_cast<uint8_t>(color.green()), static_cast<uint8_t>(color.blue())};
}

QFont ToQFont(const LGuiFont& font)
{
    QFont result(QString::fromStdString(font.GetFamilyName()));
    // The toolkit's points are used as pixels. Qt refuses a pixel size of 0 or less, hence the
    // minimum of 1.
    result.setPixelSize(std::max(qRound(font.GetSizePoints()), 1));
    result.setWeight(static_cast<QFont::Weight>(font.GetWeight()));
    result.setItalic(font.IsItalic());
    result.setUnderline(font.IsUnderline());
    result.setStrikeOut(font.IsStrikethrough());
    return result;
}

LGuiFont FromQFont(const QFont& font)
{
    // pixelSize() is -1 for a font that was set in points; QFontInfo then tells the size in use.
    const int points = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    const FontStyle style{.italic = font.italic(), .underline = font.underline(), .strikethrough = font.strikeOut()};
    return LGuiFont::CreateEx(ScaleBySystemFontFactor(static_cast<float>(points)), font.weight(), style,
                              font.family().toStdString());
}

QImage ToQImage(const LGuiImage& image, QSize pixels)
{
    return image.IsEmpty() ? QImage() : image.GetPicture()->Render(pixels);
}

QPixmap ToQPixmap(const LGuiImage& image, qreal devicePixelRatio, QSize size)
{
    if (image.IsEmpty())
        return {};
    // A default QSize is invalid and means the picture's own size, whereas 0x0 is valid and gives
    // a null pixmap.
    if (!size.isValid())
        size = image.GetPicture()->GetSize();
    // A size of 10x10 at ratio 2 is rendered as 20x20 pixels; the ratio set afterwards makes it
    // cover 10x10 again.
    QPixmap pixmap = QPixmap::fromImage(ToQImage(image, size * devicePixelRatio));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

QIcon ToQIcon(const LGuiImage& image)
{
    return image.IsEmpty() ? QIcon() : QIcon(new PictureIconEngine(image));
}

LGuiImage FromQImage(QImage image)
{
    if (image.isNull())
        return {};
    image.setDevicePixelRatio(1);
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    // The captured copy shares its pixels with the image and keeps them alive for as long as the
    // renderer exists.
    const auto render = [image](QSize size) {
        return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    return LGuiImage(std::make_shared<Picture>(image.size(), render));
}

QImage ViewAsQImage(const LImageBuffer& buffer)
{
    if (!buffer.GetData())
        return {};
    if (buffer.GetPixelFormat() == ImagePixelFormat::Bgra)
        return {buffer.GetData(), buffer.GetWidth(), buffer.GetHeight(), static_cast<qsizetype>(buffer.GetStride()),
                kBgraFormat};
    const LImageBuffer converted = ConvertImageTo(buffer, ImagePixelFormat::Bgra);
    // The inner call only borrows the pixels of a local buffer, so they must be copied before that
    // buffer goes.
    return converted.IsValid() ? ViewAsQImage(converted).copy() : QImage();
}

LImageBuffer ToImageBuffer(const QImage& image)
{
    const QImage source = image.convertToFormat(kBgraFormat);
    LImageBuffer buffer(ImagePixelFormat::Bgra, source.width(), source.height());
    // Goes row by row because the two strides may differ; an invalid buffer is returned without
    // being touched.
    for (int y = 0; buffer.IsValid() && y < source.height(); ++y)
        std::memcpy(buffer.Row(y), source.constScanLine(y), source.width() * sizeof(QRgb));
    return buffer;
}

} // namespace tolvane
