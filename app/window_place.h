// app/window_place.h: where the main window goes on a screen. A window whose frame reaches past
// the screen's free area loses its title bar or its buttons out of reach (a 1280x720 screen, a
// place saved on a larger monitor): it is shrunk to the area and moved onto it.
#pragma once
#include <QMargins>
#include <QRect>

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

} // namespace platewise::app
