// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "keyboard.h"

// A fixed US layout with no key held, so what a keystroke string queues does not depend on the
// machine: the layout of --type where there is no display.
class TUsKeyboard : public TKeyboard {
public:
    std::int16_t VkKeyScan(char32_t character) override;
    std::uint32_t MapVirtualKey(std::uint32_t virtualKey) override;
    bool IsKeyDown(int) override { return false; }
};
