#include "help/ui/about_window.h"

#include "core/error.h"
#include "help/icns.h"
#include "help/lanczos.h"
#include "help/version.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

namespace platewise::help {

namespace fs = std::filesystem;

namespace {

constexpr const char* background = "#2d2d2d";
constexpr const char* version_colour = "#b0b0b0";
constexpr const char* info_title = "About Platewise";
constexpr const char* info_text = "Platewise\nA tool for processing subtitle and caption files.";
constexpr const char* credit_line =
    "Made for assistant editors who would rather cut than copy shot names by hand.";
constexpr int fallback_icon_space = 15;
constexpr int inner_margin = 10;
constexpr const char* blank_title = " ";
// An icon file is a few megabytes at most; refuse to read anything wildly larger.
constexpr std::uintmax_t max_icon_file_size = 64 * 1024 * 1024;

std::string read_small_file(const fs::path& file)
{
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec || size > max_icon_file_size) {
        throw Error("Cannot read " + file.string());
    }
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        throw Error("Cannot read " + file.string());
    }
    return bytes;
}

RgbaImage to_rgba(const QImage& image)
{
    const QImage converted = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    RgbaImage result{converted.width(), converted.height(), {}};
    result.pixels.resize(static_cast<std::size_t>(converted.width()) * converted.height() * 4);
    const std::size_t row_bytes = static_cast<std::size_t>(converted.width()) * 4;
    for (int y = 0; y < converted.height(); ++y) {
        std::memcpy(result.pixels.data() + static_cast<std::size_t>(y) * row_bytes,
                    converted.constScanLine(y), row_bytes);
    }
    return result;
}

QImage from_rgba(const RgbaImage& image)
{
    QImage result(image.width, image.height, QImage::Format_RGBA8888_Premultiplied);
    const std::size_t row_bytes = static_cast<std::size_t>(image.width) * 4;
    for (int y = 0; y < image.height; ++y) {
        std::memcpy(result.scanLine(y),
                    image.pixels.data() + static_cast<std::size_t>(y) * row_bytes, row_bytes);
    }
    return result;
}

QTextEdit* make_text(QWidget* parent,
                     const QString& text,
                     const QFont& font,
                     const char* colour,
                     int lines,
                     int characters,
                     bool wrap)
{
    auto* area = new QTextEdit(parent);
    area->setReadOnly(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setFocusPolicy(Qt::NoFocus);
    area->setTextInteractionFlags(Qt::NoTextInteraction);
    area->viewport()->setCursor(Qt::ArrowCursor);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setLineWrapMode(wrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    area->setWordWrapMode(QTextOption::WordWrap);
    area->setFont(font);
    area->setStyleSheet(
        QString("QTextEdit { background: %1; color: %2; border: none; }").arg(background, colour));
    area->document()->setDocumentMargin(0);
    area->setPlainText(text);
    area->setAlignment(Qt::AlignHCenter);
    // Sized like a text widget measured in lines and characters; the height is what the
    // document itself takes for that many lines, which is a pixel more than the font's line
    // spacing says.
    const QFontMetrics metrics(font);
    QTextDocument measure;
    measure.setDefaultFont(font);
    measure.setDocumentMargin(0);
    measure.setPlainText(QString(lines - 1, QLatin1Char('\n')));
    area->setFixedSize(metrics.averageCharWidth() * characters,
                       static_cast<int>(std::ceil(measure.size().height())));
    return area;
}

} // namespace

int about_icon_side(int width, int height)
{
    return std::min(about_icon_max_side, std::min(width, height));
}

QImage squeeze_to_square(const QImage& image, int side)
{
    if (image.width() == side && image.height() == side) {
        return image;
    }
    return from_rgba(lanczos_shrink(to_rgba(image), side, side));
}

std::optional<AboutIcon> load_about_icon(const fs::path& icns_file)
{
    try {
        std::error_code ec;
        if (!fs::is_regular_file(icns_file, ec)) {
            return std::nullopt;
        }
        const std::string bytes = read_small_file(icns_file);
        std::vector<IcnsEntry> entries;
        try {
            entries = parse_icns(bytes, icns_file.string());
        } catch (const Error&) {
            entries.clear(); // not a container our decoder reads: Qt may still know the file
        }
        const IcnsEntry* best = largest_png_entry(entries);
        if (best == nullptr) {
            // Our decoder cannot read this file (not an icns container, or only legacy
            // entries): Qt's own loader gets a try and shows the image as it comes.
            QImage image;
            if (!image.load(QString::fromStdString(icns_file.string()))) {
                return std::nullopt;
            }
            return AboutIcon{image, fallback_icon_space};
        }
        QImage image;
        if (!image.loadFromData(reinterpret_cast<const uchar*>(best->data.data()),
                                static_cast<int>(best->data.size()), "PNG") ||
            image.isNull()) {
            return std::nullopt;
        }
        return AboutIcon{squeeze_to_square(image, about_icon_side(image.width(), image.height())),
                         0};
    } catch (const std::exception&) {
        // Best-effort by design: a broken icon only leaves the window without one.
        return std::nullopt;
    }
}

AboutWindow::AboutWindow(QWidget* parent, const std::string& version, std::optional<AboutIcon> icon)
    : QWidget(parent, Qt::Dialog)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // Blank, not empty: the X11 platform of Qt puts the program's name into a title left empty.
    setWindowTitle(QString::fromUtf8(blank_title));
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(about_width, about_height);
    setAutoFillBackground(true);
    setStyleSheet(QString("platewise--help--AboutWindow, QWidget#about_area { background: %1; }")
                      .arg(background));
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(background));
    setPalette(colours);

    // The screen the main window is on (the primary one when there is no main window).
    const QScreen* on = parent != nullptr && parent->screen() != nullptr
                            ? parent->screen()
                            : QGuiApplication::primaryScreen();
    const QSize screen = on != nullptr ? on->size() : QSize(about_width, about_height);
    // Whole-number halves, as the window has always been placed.
    move(screen.width() / 2 - about_width / 2, screen.height() / 2 - about_height / 2);

    // The elements are stacked from the top at their natural heights and the window's fixed
    // size clips whatever does not fit at the bottom. A layout fitted to the window would
    // instead squeeze them into each other, hiding the icon's lower half behind the name.
    auto* area = new QWidget(this);
    area->setObjectName("about_area");
    area->setAutoFillBackground(true);
    area->setPalette(colours);
    area->setGeometry(inner_margin, inner_margin, about_width - 2 * inner_margin,
                      about_height - 2 * inner_margin);
    auto* content = new QWidget(area);
    content->setObjectName("about_content");

    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    if (icon) {
        icon_label_ = new QLabel(content);
        icon_label_->setPixmap(QPixmap::fromImage(icon->image));
        icon_label_->setFixedSize(icon->image.size());
        stack->addWidget(icon_label_, 0, Qt::AlignHCenter);
        stack->addSpacing(icon->space_below);
    }

    // Points counted as pixels, as on the Mac the window was sized for (72 points to the inch):
    // at the 96 dots per inch of most Linux desktops, 18 and 12 true points need a third more
    // height than the fixed 215 pixels leave below an 80-pixel icon.
    QFont name_font("Arial");
    name_font.setPixelSize(18);
    name_font.setBold(true);
    QFont body_font("Arial");
    body_font.setPixelSize(12);
    name_text_ = make_text(content, "Platewise", name_font, "white", 1, 15, false);
    version_text_ = make_text(content, QString("Version %1").arg(QString::fromStdString(version)),
                              body_font, version_colour, 1, 20, false);
    credit_text_ = make_text(content, credit_line, body_font, "white", 3, 35, true);
    stack->addWidget(name_text_, 0, Qt::AlignHCenter);
    stack->addSpacing(5);
    stack->addWidget(version_text_, 0, Qt::AlignHCenter);
    stack->addSpacing(15);
    stack->addWidget(credit_text_, 0, Qt::AlignHCenter);
    stack->addSpacing(20);
    // The area's full width, and the natural height even where it runs past the area's edge.
    content->setGeometry(0, 0, area->width(), stack->sizeHint().height());

    // The text areas never take the focus, so every key pressed in the window reaches it.
    setFocusPolicy(Qt::StrongFocus);
}

void AboutWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

AboutWindow* show_about(QWidget* main_window, const ResourceFolder& resources, Prompts& prompts)
{
    try {
        const std::string version = read_version(resources);
        auto* window = new AboutWindow(main_window, version,
                                       load_about_icon(resources.folder / icon_file_name));
        window->show();
        window->activateWindow();
        window->setFocus();
        return window;
    } catch (const std::exception&) {
        prompts.show_info(info_title, info_text);
        return nullptr;
    }
}

} // namespace platewise::help
