// help/ui/about_window.h: the About window (icon, name, version, credit line).
// It is opened with show_about() and never with exec(): the window is application-modal while
// shown and deletes itself when closed.
#pragma once
#include "core/prompts.h"
#include "help/resource_folder.h"

#include <QImage>
#include <QWidget>

#include <filesystem>
#include <optional>

class QKeyEvent;
class QLabel;
class QTextEdit;

namespace platewise::help {

inline constexpr int about_width = 320;
inline constexpr int about_height = 215;
inline constexpr int about_icon_max_side = 80;

// The icon as the window shows it, and the space left below it.
struct AboutIcon
{
    QImage image;
    int space_below = 0;
};

// The icon from `icns_file`: its largest PNG image, squeezed with a Lanczos filter to a square
// of min(80, its smaller side), never enlarged, with no space below. When our decoder cannot
// read the file at all (not an icns container, or only legacy entries), Qt's own image loading
// is tried on it and shows the image at its own size with 15 pixels below. Empty when neither
// reads it or a PNG entry is damaged; never throws: the window then simply has no icon.
std::optional<AboutIcon> load_about_icon(const std::filesystem::path& icns_file);

// The side the icon is shown at for an image of width x height.
int about_icon_side(int width, int height);

// The image squeezed to side x side with the Lanczos filter (returned unchanged when it already
// is that square). Throws platewise::Error when asked to enlarge.
QImage squeeze_to_square(const QImage& image, int side);

class AboutWindow : public QWidget
{
    Q_OBJECT
public:
    // `parent` is the main window: the About window is a top-level window kept above it.
    AboutWindow(QWidget* parent, const std::string& version, std::optional<AboutIcon> icon);

    // For tests: the icon label (null when there is no icon) and the three text areas.
    QLabel* icon_label() const { return icon_label_; }
    QTextEdit* name_text() const { return name_text_; }
    QTextEdit* version_text() const { return version_text_; }
    QTextEdit* credit_text() const { return credit_text_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* icon_label_ = nullptr;
    QTextEdit* name_text_ = nullptr;
    QTextEdit* version_text_ = nullptr;
    QTextEdit* credit_text_ = nullptr;
};

// Reads the version and opens a new About window over `main_window`; returns it at once.
// When the version record is damaged or the window cannot be built, shows the "About
// Platewise" information box through `prompts` instead and returns null.
AboutWindow* show_about(QWidget* main_window, const ResourceFolder& resources, Prompts& prompts);

} // namespace platewise::help
