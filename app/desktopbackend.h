// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QObject;
class TDesktopNotifications;
class THotKeyService;
class TMessageWindows;

// How the program reaches the desktop: X11 (grabs and XTest) or a Wayland session's portals.
enum class TDesktopBackend { X11, Portal };

struct TBackendChoice {
    TDesktopBackend Backend = TDesktopBackend::X11;
    // The Qt platform plugin to start with; empty: Qt's own choice (QT_QPA_PLATFORM is set).
    std::string QtPlatform;
    // Why the program cannot start; empty when it can.
    std::string Error;
};

using TEnvironment = std::function<std::optional<std::string>(const char* name)>;

// QUORVANE_BACKEND=x11|portal decides; without it a Wayland session (XDG_SESSION_TYPE=wayland,
// or WAYLAND_DISPLAY set) takes the portals and anything else X11. An explicit QT_QPA_PLATFORM
// is kept as the user gave it.
TBackendChoice ChooseDesktopBackend(const TEnvironment& environment);
TBackendChoice ChooseDesktopBackend(); // of this process

// The hot key service of the backend.
std::unique_ptr<THotKeyService> MakeHotKeyService(TDesktopBackend backend, TMessageWindows& windows,
                                                  TDesktopNotifications* notifications);

// Some Wayland desktops show no tray icons (GNOME without an AppIndicator extension): when no
// tray host has appeared a few seconds after the start, the user is told once how to reach the
// editor. notifications may be null: then stderr only. Stops with the context object.
void WatchForTrayHost(QObject* context, TDesktopNotifications* notifications);
