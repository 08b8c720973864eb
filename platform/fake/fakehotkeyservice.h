// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hotkeyservice.h"

#include <set>
#include <utility>
#include <vector>

// Hot keys in memory, with the refusals of the real service; Press plays the desktop's part.
class TFakeHotKeyService : public THotKeyService {
public:
    struct TRegistration {
        TWindowHandle Window;
        int Id;
        unsigned Modifiers;
        int VirtualKey;
        bool operator==(const TRegistration&) const = default;
    };
    struct TCall {
        bool Register;        // false: unregister
        TRegistration Hotkey; // modifiers and virtual key 0 for an unregister
        bool Result;
        bool operator==(const TCall&) const = default;
    };

    explicit TFakeHotKeyService(TMessageWindows& windows) : FWindows(windows) {}

    bool RegisterHotKey(TWindowHandle window, int id, unsigned modifiers, int virtualKey) override;
    bool UnregisterHotKey(TWindowHandle window, int id) override;
    // Counted, then carried out call by call as the real services' default does.
    std::vector<bool> ChangeHotKeys(TWindowHandle window, const std::vector<int>& released,
                                    const std::vector<THotKeyRequest>& requests) override {
        ++Changes;
        return THotKeyService::ChangeHotKeys(window, released, requests);
    }

    // Another program holds the combination from now on.
    void HoldElsewhere(unsigned modifiers, int virtualKey);
    // Posts WM_HOTKEY as the desktop does for a press; false when no registration holds it.
    bool Press(unsigned modifiers, int virtualKey);

    std::vector<TRegistration> Registrations;
    std::vector<TCall> Calls;
    int Changes = 0; // calls of ChangeHotKeys

private:
    TMessageWindows& FWindows;
    std::set<std::pair<unsigned, int>> FHeldElsewhere;
};
