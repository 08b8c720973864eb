// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "messagewindows.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Modifier flags of a hot key registration.
inline constexpr unsigned MOD_ALT = 1;
inline constexpr unsigned MOD_CONTROL = 2;
inline constexpr unsigned MOD_SHIFT = 4;
inline constexpr unsigned MOD_WIN = 8;

// One registration of a change: what RegisterHotKey takes, with what DescribeHotKey takes.
struct THotKeyRequest {
    int Id = 0;
    unsigned Modifiers = 0;
    int VirtualKey = 0;
    std::string Description;
};

// System-wide hot keys. A press is posted to the window as WM_HOTKEY with wParam = id and
// lParam = modifiers in the low word, virtual key in the high word.
class THotKeyService {
public:
    virtual ~THotKeyService() = default;
    // False when the combination is held already, by this process or another program, or when
    // the window does not exist. Virtual key 0 is accepted and never fires.
    virtual bool RegisterHotKey(TWindowHandle window, int id, unsigned modifiers,
                                int virtualKey) = 0;
    virtual bool UnregisterHotKey(TWindowHandle window, int id) = 0;
    // UnregisterHotKey of every id, then DescribeHotKey and RegisterHotKey of every request, in
    // order; the result of each registration. A service may hand the whole change to the
    // desktop at once.
    virtual std::vector<bool> ChangeHotKeys(TWindowHandle window, const std::vector<int>& released,
                                            const std::vector<THotKeyRequest>& requests) {
        for (int id : released)
            UnregisterHotKey(window, id);
        std::vector<bool> results;
        results.reserve(requests.size());
        for (const THotKeyRequest& request : requests) {
            DescribeHotKey(window, request.Id, request.Description);
            results.push_back(
                RegisterHotKey(window, request.Id, request.Modifiers, request.VirtualKey));
        }
        return results;
    }
    // What the hot key that is registered next under this id does, in the user's words. Desktops
    // that keep a program's hot keys in their own settings list them under it; X11 has no use
    // for it.
    virtual void DescribeHotKey(TWindowHandle /*window*/, int /*id*/,
                                const std::string& /*description*/) {}

    // What such a desktop made of the hot key registered under the description: the trigger it
    // reports, empty when it did not bind it; nothing where the desktop says nothing (X11).
    virtual std::optional<std::string> DesktopTrigger(const std::string& /*description*/) const {
        return std::nullopt;
    }
    // True when the desktop offers no way to bind hot keys for a program: its own keyboard
    // settings must run "quorvane --activate N".
    virtual bool LeftToDesktopSettings() const { return false; }
    // Called whenever either of the two above may have changed; empty to stop.
    virtual void SetDesktopReportHandler(std::function<void()> /*changed*/) {}
};
