// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "keyboard.h"

// The keyboard where keys are sent as keysyms and the desktop maps them to its own keymap, as the
// remote desktop portal does: no layout to ask, so every character is typed by its own keysym.
class TKeysymKeyboard : public TKeyboard {
public:
    // -1 for every character but the few that are keys of their own (Backspace, Tab, Enter).
    std::int16_t VkKeyScan(char32_t character) override;
    // 0: the keymap is the desktop's, and events go by keysym, never by scan code.
    std::uint32_t MapVirtualKey(std::uint32_t virtualKey) override;
    // Only what this program's own windows have seen of Shift, Ctrl, Alt and the logo key: a
    // Wayland client cannot read the keyboard while another client has the focus.
    bool IsKeyDown(int virtualKey) override;
};
