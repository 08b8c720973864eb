// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktopbackend.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Runs ChooseDesktopBackend over a table of environments and checks the backend, the Qt platform
// name and whether an error came back. Each row's map stands in for the process environment
// through the lookup passed to the function. A row that must not start is judged by its error
// alone, so its Backend and QtPlatform are never compared.
struct TCase {
    const char* Name;
    std::map<std::string, std::string> Environment;
    TDesktopBackend Backend;
    const char* QtPlatform;
    bool Starts;
};

TEST(DesktopBackend, FollowsTheSessionAndTheOverride) {
    using enum TDesktopBackend;
    // An empty QtPlatform in a row that starts means the choice leaves Qt's platform to the user's
    // own QT_QPA_PLATFORM. The backend still follows that setting: "wayland" there gives Portal,
    // "offscreen" gives X11.
    const TCase cases[] = {
        {"X11 session", {{"DISPLAY", ":0"}, {"XDG_SESSION_TYPE", "x11"}}, X11, "xcb", true},
        {"Wayland session", {{"WAYLAND_DISPLAY", "wayland-0"}}, Portal, "wayland", true},
        {"Wayland with XWayland",
         {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":1"}, {"XDG_SESSION_TYPE", "wayland"}},
         Portal,
         "wayland",
         true},
        {"session type alone", {{"XDG_SESSION_TYPE", "wayland"}}, Portal, "wayland", true},
        {"x11 asked for on XWayland",
         {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":1"}, {"QUORVANE_BACKEND", "x11"}},
         X11,
         "xcb",
         true},
        {"portal asked for on X11",
         {{"DISPLAY", ":0"}, {"QUORVANE_BACKEND", "portal"}},
         Portal,
         "wayland",
         false},
        {"x11 asked for without a server",
         {{"WAYLAND_DISPLAY", "wayland-0"}, {"QUORVANE_BACKEND", "x11"}},
         X11,
         "xcb",
         false},
        {"no display at all", {}, X11, "xcb", false},
        {"an unknown backend",
         {{"DISPLAY", ":0"}, {"QUORVANE_BACKEND", "wayland"}},
         X11,
         "",
         false},
        {"the user's own Qt platform", {{"QT_QPA_PLATFORM", "offscreen"}}, X11, "", true},
        {"Qt on Wayland by the user",
         {{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_DISPLAY", "w"}},
         Portal,
         "",
         true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TBackendChoice choice =
            ChooseDesktopBackend([&](const char* name) -> std::optional<std::string> {
                // A variable missing from the map comes back as nullopt, not as an empty string,
                // so unset and empty stay distinct.
                const auto found = c.Environment.find(name);
                return found != c.Environment.end() ? std::optional(found->second) : std::nullopt;
            });
        EXPECT_EQ(choice.Error.empty(), c.Starts) << choice.Error;
        if (!c.Starts)
            continue;
        EXPECT_EQ(choice.Backend, c.Backend);
        EXPECT_EQ(choice.QtPlatform, c.QtPlatform);
    }
}

} // namespace
