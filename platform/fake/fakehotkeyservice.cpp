// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakehotkeyservice.h"

#include <algorithm>

// Keeps hot key registrations in a list and logs register and unregister calls, refused ones
// included. A combination is granted to one holder at a time, whether that is an entry in
// Registrations or one set by HoldElsewhere. Press looks the combination up in the same list and
// posts the message to the window that registered it.
bool TFakeHotKeyService::RegisterHotKey(TWindowHandle window, int id, unsigned modifiers,
                                        int virtualKey) {
    const auto holds = [&](const TRegistration& r) {
        return r.Modifiers == modifiers && r.VirtualKey == virtualKey;
    };
    // Virtual key 0 is exempt: several registrations may carry it, and Press never matches it.
    const bool taken =
        virtualKey != 0 && (FHeldElsewhere.contains({modifiers, virtualKey}) ||
                            std::any_of(Registrations.begin(), Registrations.end(), holds));
    // Only the four lowest modifier bits are accepted, so 0x10 is refused.
    const bool accepted = FWindows.IsWindow(window) && (modifiers & ~0xFu) == 0 &&
                          virtualKey >= 0 && virtualKey <= 0xFF && !taken;
    if (accepted)
        Registrations.push_back({window, id, modifiers, virtualKey});
    Calls.push_back({true, {window, id, modifiers, virtualKey}, accepted});
    return accepted;
}

// Matches on window and id together, since different windows may use the same id. Ids are not
// checked for duplicates on registering, so one call removes only the earliest match.
bool TFakeHotKeyService::UnregisterHotKey(TWindowHandle window, int id) {
    auto found =
        std::find_if(Registrations.begin(), Registrations.end(),
                     [&](const TRegistration& r) { return r.Window == window && r.Id == id; });
    const bool removed = found != Registrations.end();
    if (removed)
        Registrations.erase(found);
    Calls.push_back({false, {window, id, 0, 0}, removed});
    return removed;
}

void TFakeHotKeyService::HoldElsewhere(unsigned modifiers, int virtualKey) {
    FHeldElsewhere.insert({modifiers, virtualKey});
}

bool TFakeHotKeyService::Press(unsigned modifiers, int virtualKey) {
    if (virtualKey == 0)
        return false;
    for (const TRegistration& r : Registrations) {
        if (r.Modifiers == modifiers && r.VirtualKey == virtualKey) {
            // Modifiers go in the low word and the key in the high word: modifiers 2 with key 0x41
            // give 0x00410002.
            const auto lParam = static_cast<std::int32_t>(modifiers | (unsigned(virtualKey) << 16));
            return FWindows.PostMessage(r.Window, WM_HOTKEY, static_cast<std::uint32_t>(r.Id),
                                        lParam);
        }
    }
    return false;
}
