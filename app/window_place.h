// app/window_place.h: where the main window goes on a screen. A window whose frame reaches past
// the screen's free area loses its title bar or its buttons out of reach (a 1280x720 screen, a
// place saved on a larger monitor): it is shrunk to the area and moved onto it.
//
// WindowPlacer applies these to the main window: at start where it was last time or centred at
// its opening size, and once shown again with the frame the window manager really drew.
#pragma once
#include <QByteArray>
#include <QMargins>
#include <QObject>
#include <QRect>

#include <optional>

class QMainWindow;

namespace platewise::app {

// The frame the window manager draws around the window before the window is shown, when it
// cannot be asked yet: a title bar and thin borders, on the generous side.
inline constexpr QMargins assumed_frame{8, 40, 8, 8};

// The window's geometry (its inside, without the frame) so that the window with `frame` around
// it lies within `available`: no larger than the area allows, moved the least needed to lie
// on it. A window that fits already is returned unchanged.
QRect fit_on_screen(const QRect& window, const QMargins& frame, const QRect& available);

// The window's geometry of this size, with `frame` around it, centred in `available` and
// shrunk to it where it is larger.
QRect centred_on_screen(const QSize& size, const QMargins& frame, const QRect& available);

// The size the window opens at on a screen with this free area, when no place was kept.
QSize opening_size(const QRect& available);

class WindowPlacer : public QObject
{
public:
    // Places `window` at once: by `saved_geometry` (QWidget::saveGeometry's), or centred at its
    // opening size when there is none; either way wholly on the free area. `screen_area`
    // replaces the screen's own free area (tests).
    WindowPlacer(QMainWindow& window,
                 const QByteArray& saved_geometry,
                 std::optional<QRect> screen_area);

    // The free area of the screen the window is on (or the one given).
    QRect available_area() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Places the window again once the window manager has told its frame.
    void place_with_real_frame();
    // Moves and shrinks the window so that it, with this frame around it, lies on the area.
    void place_on_screen(const QMargins& frame);

    QMainWindow& window_;
    std::optional<QRect> screen_area_;
    bool placed_with_frame_ = false; // placed again once the real frame was known
    bool placed_by_default_ = false; // centred, not where it was last time
};

} // namespace platewise::app
