#include "app/window_place.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTimer>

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

QSize opening_size(const QRect& available)
{
    // Wide enough for the lists' notes beside their names and timecodes, never wider than a
    // large monitor makes comfortable; as high as the screen allows up to a comfortable height
    // (centred_on_screen shrinks it to the screen).
    const int width = std::clamp(available.width() * 4 / 5, 650, 1500);
    const int height = std::clamp(available.height() * 7 / 8, 820, 1100);
    return {width, height};
}

WindowPlacer::WindowPlacer(QMainWindow& window,
                           const QByteArray& saved_geometry,
                           std::optional<QRect> screen_area)
    : QObject(&window)
    , window_(window)
    , screen_area_(screen_area)
{
    // Where the window was when the program last ended, instead of the centre of the screen;
    // either way wholly on the screen, frame included (a smaller screen than last time, a
    // laptop's 1280x720).
    placed_by_default_ = saved_geometry.isEmpty() || !window_.restoreGeometry(saved_geometry);
    if (placed_by_default_) {
        const QRect area = available_area();
        window_.setGeometry(centred_on_screen(opening_size(area), assumed_frame, area));
    }
    place_on_screen(assumed_frame);
    window_.installEventFilter(this);
}

QRect WindowPlacer::available_area() const
{
    if (screen_area_) {
        return *screen_area_;
    }
    const QScreen* screen = QGuiApplication::screenAt(window_.geometry().center());
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    return screen != nullptr ? screen->availableGeometry() : QRect(QPoint(0, 0), window_.size());
}

bool WindowPlacer::eventFilter(QObject* watched, QEvent* event)
{
    const bool placing_event = event->type() == QEvent::Show || event->type() == QEvent::Move ||
                               event->type() == QEvent::Resize;
    if (watched == &window_ && placing_event && !placed_with_frame_ && window_.isVisible()) {
        place_with_real_frame();
    }
    return QObject::eventFilter(watched, event);
}

void WindowPlacer::place_with_real_frame()
{
    // The window manager tells the frame's size only after the window is shown, a moment
    // later (none at all without a window manager): placed again once, with the real frame,
    // usually thinner than the one assumed.
    const QRect inside = window_.geometry();
    const QRect outer = window_.frameGeometry();
    const QMargins frame(inside.left() - outer.left(), inside.top() - outer.top(),
                         outer.right() - inside.right(), outer.bottom() - inside.bottom());
    if (frame.isNull()) {
        return;
    }
    placed_with_frame_ = true;
    QTimer::singleShot(0, this, [this, frame] {
        if (placed_by_default_) {
            const QRect area = available_area();
            window_.setGeometry(centred_on_screen(opening_size(area), frame, area));
        } else {
            place_on_screen(frame);
        }
    });
}

void WindowPlacer::place_on_screen(const QMargins& frame)
{
    const QRect fitted = fit_on_screen(window_.geometry(), frame, available_area());
    if (fitted != window_.geometry()) {
        window_.setGeometry(fitted);
    }
}

} // namespace platewise::app
