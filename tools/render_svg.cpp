// Turns a drawing into a PNG or JPEG file while the program is built: render_svg DRAWING PICTURE [WIDTH]

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char** argv)
{
    const QCoreApplication application(argc, argv); // finds the picture formats
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 3) {
        std::fputs("usage: render_svg DRAWING PICTURE [WIDTH]\n", stderr);
        return 2;
    }

    QSvgRenderer drawing(arguments[1]);
    if (!drawing.isValid())
        return 1;
    QSize size = drawing.defaultSize();
    if (arguments.size() > 3)
        size *= arguments[3].toDouble() / size.width();

    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    drawing.render(&painter);
    painter.end();

    constexpr int kJpegQuality = 95; // lower ones show bands in a dark gradient
    return picture.save(arguments[2], nullptr, arguments[2].endsWith(".jpg") ? kJpegQuality : -1) ? 0 : 1;
}
