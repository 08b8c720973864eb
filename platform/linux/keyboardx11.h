// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "keyboard.h"

#include <QSocketNotifier>

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct TXkbUnref {
    void operator()(xkb_context* context) const { xkb_context_unref(context); }
    void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
    void operator()(xkb_state* state) const { xkb_state_unref(state); }
};
using TXkbContext = std::unique_ptr<xkb_context, TXkbUnref>;
using TXkbKeymap = std::unique_ptr<xkb_keymap, TXkbUnref>;
using TXkbState = std::unique_ptr<xkb_state, TXkbUnref>;

// The keyboard of the X display, read through its XKB keymap and kept current as the keymap
// or the locked modifiers change. Owns its own connection, which the journal player shares.
class TKeyboardX11 : public TKeyboard {
public:
    // Null, with the reason in error, when there is no display or it has no XKB.
    static std::unique_ptr<TKeyboardX11> Open(std::string& error);
    ~TKeyboardX11() override;

    std::int16_t VkKeyScan(char32_t character) override;
    std::uint32_t MapVirtualKey(std::uint32_t virtualKey) override;
    bool IsKeyDown(int virtualKey) override { return AnyKeyDown({virtualKey}); }

    // One query of the server for several virtual keys.
    bool AnyKeyDown(std::initializer_list<int> virtualKeys);
    bool IsCapsLockOn();
    // Keycodes without any symbol in the current keymap, in ascending order.
    std::vector<std::uint8_t> SpareKeycodes();
    xcb_connection_t* Connection() const { return FConnection; }

private:
    struct TKeyChoice {
        xkb_keycode_t Keycode;
        bool Shift;
    };

    TKeyboardX11(xcb_connection_t* connection, std::int32_t device, std::uint8_t xkbEvent);
    void ProcessEvents(bool readConnection);
    void Refresh();
    bool LoadKeymap();
    void BuildLookup(xkb_mod_mask_t locked, xkb_layout_index_t layout);
    xkb_keysym_t BaseKeysym(xkb_keycode_t keycode, xkb_layout_index_t layout) const;

    xcb_connection_t* FConnection;
    std::int32_t FDevice;
    std::uint8_t FXkbEvent;
    std::unique_ptr<QSocketNotifier> FNotifier;
    TXkbContext FContext;
    TXkbKeymap FKeymap;
    TXkbState FState;
    bool FKeymapStale = true;
    bool FLookupStale = true;
    xkb_mod_mask_t FLookupLocked = 0;
    xkb_layout_index_t FLookupLayout = 0;
    // Which key, with or without Shift, gives each keysym under the current locks and group.
    std::unordered_map<xkb_keysym_t, TKeyChoice> FTyping;
    // The first key whose unshifted symbol is each keysym.
    std::unordered_map<xkb_keysym_t, xkb_keycode_t> FBaseKeys;
};
