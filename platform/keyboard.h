// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// Keyboard layout queries over the current keymap, with Windows virtual keys and scan codes.
class TKeyboard {
public:
    virtual ~TKeyboard() = default;

    // As VkKeyScanA, for a Unicode character: the low byte is the virtual key, the high byte
    // holds Shift 1, Ctrl 2, Alt 4; -1 when no key of the current layout types the character.
    // The choice already accounts for the locked modifiers (CapsLock, NumLock) now in effect.
    virtual std::int16_t VkKeyScan(char32_t character) = 0;

    // As MapVirtualKeyA(virtualKey, 0): the scan code of the key, 0 when the layout has none.
    virtual std::uint32_t MapVirtualKey(std::uint32_t virtualKey) = 0;

    // As GetAsyncKeyState's high bit: whether a key of that virtual key is held down now.
    virtual bool IsKeyDown(int virtualKey) = 0;
};
