// SPDX-License-Identifier: GPL-3.0-or-later
#include "windowplacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

// Thickness of the frame on each side, as outer minus client edges; all four are zero while the
// window has no known frame.
QMargins FrameMargins(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    return {client.left() - frame.left(), client.top() - frame.top(),
            frame.right() - client.right(), frame.bottom() - client.bottom()};
}

} // namespace

void CentreOverOwner(QWidget& window, const QWidget* owner) {
    // The owner may be a child widget, so its top-level window is used; a hidden or null owner
    // means centring on the screen.
    const QWidget* over = owner && owner->isVisible() ? owner->window() : nullptr;
    const QScreen* screen = over ? over->screen() : window.screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect desktop = screen->availableGeometry();
    QRect placed = window.frameGeometry();
    // Before the window manager frames a new window its frame is unknown; the owner's is the
    // best guess.
    if (over && placed == window.geometry())
        placed = placed.marginsAdded(FrameMargins(*over));
    placed.moveCenter(over ? over->frameGeometry().center() : desktop.center());
    // Right and bottom are limited first so that left and top win when the window is too big: 2000
    // wide on a desktop spanning 0 to 1919 moves to left -80, then back to 0.
    placed.moveRight(std::min(placed.right(), desktop.right()));
    placed.moveBottom(std::min(placed.bottom(), desktop.bottom()));
    placed.moveLeft(std::max(placed.left(), desktop.left()));
    placed.moveTop(std::max(placed.top(), desktop.top()));
    // QWidget::move takes the frame's corner, which is why the frame rectangle was placed.
    window.move(placed.topLeft());
}
