// pw_make_icon: the application icon's build steps.
//   pw_make_icon draw <out.png>               paints the artwork at 1024 x 1024 (how
//                                             resources/icon.png was made; rerun after changing
//                                             the drawing below)
//   pw_make_icon icns <source.png> <out.icns> the icon file: PNG entries from 16 to 1024 pixels
//   pw_make_icon png <source.png> <side> <out.png>  one square size, for desktop entries
// Sizes are made with Qt's smooth scaling from the 1024 source; each step halves or less, so
// bilinear is fine here.
#include "core/atomic_file.h"
#include "help/icns.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

namespace {

constexpr int artwork_side = 1024;

// A dark tile with a strip of film: three frames, the middle one lit as the pulled plate, and
// an orange timeline marker above it.
QImage draw_artwork()
{
    QImage image(artwork_side, artwork_side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    QLinearGradient tile(0, 0, 0, artwork_side);
    tile.setColorAt(0.0, QColor("#3c4148"));
    tile.setColorAt(1.0, QColor("#1e2024"));
    painter.setPen(Qt::NoPen);
    painter.setBrush(tile);
    painter.drawRoundedRect(QRectF(100, 100, 824, 824), 185, 185);

    // The film strip.
    const QRectF strip(150, 360, 724, 380);
    painter.setBrush(QColor("#101113"));
    painter.drawRect(strip);
    painter.setBrush(QColor("#d8d8d8"));
    for (int hole = 0; hole < 12; ++hole) {
        const double x = 176 + hole * (642.0 / 11);
        painter.drawRoundedRect(QRectF(x, 378, 30, 34), 6, 6);
        painter.drawRoundedRect(QRectF(x, 688, 30, 34), 6, 6);
    }
    const QColor dim("#5b6470");
    const QColor lit("#e9eef5");
    const double frame_w = 200;
    const double gap = 24;
    for (int frame = 0; frame < 3; ++frame) {
        const QRectF rect(188 + frame * (frame_w + gap), 432, frame_w, 236);
        painter.setBrush(frame == 1 ? lit : dim);
        painter.drawRect(rect);
    }
    // A plate's corner marks inside the lit frame.
    QPen corner(QColor("#2d2d2d"), 14, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    painter.setPen(corner);
    painter.setBrush(Qt::NoBrush);
    const QRectF plate(440, 482, 144, 136);
    const double arm = 34;
    for (const QPointF& at :
         {plate.topLeft(), plate.topRight(), plate.bottomLeft(), plate.bottomRight()}) {
        const double dx = at.x() < plate.center().x() ? arm : -arm;
        const double dy = at.y() < plate.center().y() ? arm : -arm;
        painter.drawPolyline(
            QPolygonF({QPointF(at.x() + dx, at.y()), at, QPointF(at.x(), at.y() + dy)}));
    }

    // The marker: a pin with a point, sitting on the strip above the middle frame.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor("#f0962a"));
    QPainterPath pin;
    pin.moveTo(442, 190);
    pin.lineTo(582, 190);
    pin.lineTo(582, 282);
    pin.lineTo(512, 352);
    pin.lineTo(442, 282);
    pin.closeSubpath();
    painter.drawPath(pin);
    painter.end();
    return image;
}

std::string png_bytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        throw std::runtime_error("cannot encode a PNG image");
    }
    return bytes.toStdString();
}

QImage load_square(const char* path)
{
    QImage image(QString::fromLocal8Bit(path));
    if (image.isNull() || image.width() != image.height()) {
        throw std::runtime_error(std::string(path) + " is not a square image Qt can read");
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage scaled(const QImage& image, int side)
{
    // Halve step by step so bilinear filtering never skips source pixels.
    QImage current = image;
    while (current.width() / 2 >= side) {
        current = current.scaled(current.width() / 2, current.height() / 2, Qt::IgnoreAspectRatio,
                                 Qt::SmoothTransformation);
    }
    if (current.width() != side) {
        current = current.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return current;
}

void make_icns(const char* source, const char* target)
{
    const QImage image = load_square(source);
    std::vector<platewise::help::IcnsEntry> entries;
    for (const int side : {16, 32, 64, 128, 256, 512, 1024}) {
        if (side > image.width()) {
            continue;
        }
        entries.push_back(
            {*platewise::help::icns_type_for_side(side), png_bytes(scaled(image, side))});
    }
    platewise::write_file_atomically(target, platewise::help::write_icns(entries));
}

int usage()
{
    std::fputs("usage: pw_make_icon draw <out.png>\n"
               "       pw_make_icon icns <source.png> <out.icns>\n"
               "       pw_make_icon png <source.png> <side> <out.png>\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    try {
        const std::string mode = argc > 1 ? argv[1] : "";
        if (mode == "draw" && argc == 3) {
            platewise::write_file_atomically(argv[2], png_bytes(draw_artwork()));
        } else if (mode == "icns" && argc == 4) {
            make_icns(argv[2], argv[3]);
        } else if (mode == "png" && argc == 5) {
            const int side = std::atoi(argv[3]);
            if (side < 1) {
                return usage();
            }
            platewise::write_file_atomically(argv[4],
                                             png_bytes(scaled(load_square(argv[2]), side)));
        } else {
            return usage();
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pw_make_icon: %s\n", e.what());
        return 1;
    }
    return 0;
}
