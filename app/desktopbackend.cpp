// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktopbackend.h"

#include "desktopnotifications.h"
#include "portalhotkeyservice.h"
#include "x11hotkeyservice.h"

#include <QCoreApplication>
#include <QSystemTrayIcon>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <iostream>

namespace {

// Decides from environment variables whether the program talks to the desktop through X11 or
// through the Wayland portals, and builds the hot key service that fits. The choice carries a
// backend, a Qt platform and an error text, and callers have to look at the error before they use
// the rest. A separate timer tells the user how to reach the editor if no tray has turned up by
// then. Here a variable that is set but empty counts as not set.
bool Set(const std::optional<std::string>& value) {
    return value && !value->empty();
}

} // namespace

TBackendChoice ChooseDesktopBackend(const TEnvironment& environment) {
    const auto wanted = environment("QUORVANE_BACKEND");
    const auto platform = environment("QT_QPA_PLATFORM");
    const bool wayland = Set(environment("WAYLAND_DISPLAY"));
    const bool x11 = Set(environment("DISPLAY"));

    TBackendChoice choice;
    if (Set(wanted)) {
        // For x11 nothing is assigned, because TBackendChoice already starts as X11. A value other
        // than the two names returns at once with an error.
        if (*wanted == "portal")
            choice.Backend = TDesktopBackend::Portal;
        else if (*wanted != "x11")
            return {TDesktopBackend::X11,
                    {},
                    "QUORVANE_BACKEND is '" + *wanted + "'; it can be x11 or portal"};
    } else if (Set(platform)) {
        // rfind from position 0 is a test for a prefix, so wayland-egl selects the portals too,
        // while xcb and offscreen select X11.
        choice.Backend =
            platform->rfind("wayland", 0) == 0 ? TDesktopBackend::Portal : TDesktopBackend::X11;
    } else if (wayland || (environment("XDG_SESSION_TYPE") == "wayland" && !x11)) {
        // WAYLAND_DISPLAY wins even if DISPLAY is set as well; a session type of wayland on its
        // own counts only when DISPLAY is not set.
        choice.Backend = TDesktopBackend::Portal;
    }

    if (Set(platform))
        return choice; // offscreen, a nested server...: the user's choice stands
    if (choice.Backend == TDesktopBackend::Portal) {
        // Can be reached by force: QUORVANE_BACKEND=portal in a plain X11 session ends with this
        // error.
        if (!wayland && environment("XDG_SESSION_TYPE") != "wayland")
            choice.Error = "no Wayland display (WAYLAND_DISPLAY is not set)";
        choice.QtPlatform = "wayland";
    } else {
        if (!x11)
            choice.Error = wayland ? "no X11 display (DISPLAY is not set)"
                                   : "no display: neither WAYLAND_DISPLAY nor DISPLAY is set";
        choice.QtPlatform = "xcb";
    }
    return choice;
}

TBackendChoice ChooseDesktopBackend() {
    return ChooseDesktopBackend([](const char* name) -> std::optional<std::string> {
        // getenv returns null for an unset variable, and a std::string must not be built from
        // null.
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    });
}

std::unique_ptr<THotKeyService> MakeHotKeyService(TDesktopBackend backend, TMessageWindows& windows,
                                                  TDesktopNotifications* notifications) {
    if (backend == TDesktopBackend::Portal)
        return std::make_unique<TPortalHotKeyService>(windows, notifications);
    return std::make_unique<TX11HotKeyService>(windows);
}

void WatchForTrayHost(QObject* context, TDesktopNotifications* notifications) {
    using namespace std::chrono_literals;
    // The timer keeps a bare pointer, so notifications has to outlive context. RunTrayProgram
    // ensures this by declaring it before the program object that it passes as context.
    QTimer::singleShot(4s, context, [notifications] {
        if (QSystemTrayIcon::isSystemTrayAvailable())
            return;
        const std::string summary =
            QCoreApplication::translate("quorvane", "Quorvane runs without a tray icon")
                .toStdString();
        const std::string body =
            QCoreApplication::translate("quorvane",
                                        "This desktop shows no notification area. Reach the "
                                        "editor with \"quorvane --show-editor\", or by starting "
                                        "Quorvane again.")
                .toStdString();
        std::cerr << "quorvane: " << summary << ": " << body << '\n';
        if (notifications)
            notifications->Notify(summary, body);
    });
}
