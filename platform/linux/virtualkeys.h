// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// The X keysyms of the virtual keys, from the key table and the keysyms the same keys also send.
std::uint32_t KeysymOfVirtualKey(int virtualKey); // 0 when the virtual key has none
int VirtualKeyOfKeysym(std::uint32_t keysym);     // 0 when none; letters/digits case-insensitive

// The keypad follows NumLock: its digit and decimal keys are those virtual keys only while
// NumLock is on, and while it is off they are the keys these keysyms name.
bool FollowsNumLock(int virtualKey);
std::uint32_t KeypadKeysymOfVirtualKey(int virtualKey); // KP_End for VK_END; 0 when none
