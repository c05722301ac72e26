#include "app/window_place.h"

#include <algorithm>

namespace platewise::app {

namespace {

QSize room_inside(const QMargins& frame, const QRect& available)
{
    return {std::max(1, available.width() - frame.left() - frame.right()),
            std::max(1, available.height() - frame.top() - frame.bottom())};
}

} // namespace

QRect fit_on_screen(const QRect& window, const QMargins& frame, const QRect& available)
{
    const QSize room = room_inside(frame, available);
    QRect fitted(window.topLeft(), window.size().boundedTo(room));
    // Moved the least: past the right or bottom edge first, then the left and top edges win, so
    // that the title bar is on the screen whatever else happens.
    const QRect outer = fitted.marginsAdded(frame);
    int dx = 0;
    int dy = 0;
    if (outer.right() > available.right()) {
        dx = available.right() - outer.right();
    }
    if (outer.left() + dx < available.left()) {
        dx = available.left() - outer.left();
    }
    if (outer.bottom() > available.bottom()) {
        dy = available.bottom() - outer.bottom();
    }
    if (outer.top() + dy < available.top()) {
        dy = available.top() - outer.top();
    }
    return fitted.translated(dx, dy);
}

QRect centred_on_screen(const QSize& size, const QMargins& frame, const QRect& available)
{
    const QSize inside = size.boundedTo(room_inside(frame, available));
    const QSize outer = inside.grownBy(frame);
    const QPoint corner(available.left() + (available.width() - outer.width()) / 2 + frame.left(),
                        available.top() + (available.height() - outer.height()) / 2 + frame.top());
    return {corner, inside};
}

} // namespace platewise::app
