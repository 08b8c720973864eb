#pragma once

#include "keyboard.h"

#include <set>

// A fixed US layout, so what a keystroke string queues does not depend on the machine.
class TFakeKeyboard : public TKeyboard {
public:
    std::int16_t VkKeyScan(char32_t character) override;
    std::uint32_t MapVirtualKey(std::uint32_t virtualKey) override;
    bool IsKeyDown(int virtualKey) override { return HeldKeys.count(virtualKey) != 0; }

    std::set<int> HeldKeys;
};
