// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "uskeyboard.h"

#include <set>

// The US layout, with the keys a test holds down.
class TFakeKeyboard : public TUsKeyboard {
public:
    bool IsKeyDown(int virtualKey) override { return HeldKeys.count(virtualKey) != 0; }

    std::set<int> HeldKeys;
};
