#pragma once

#include <cstdint>

// Windows virtual keys and X keysyms, one table for the whole program.
std::uint32_t KeysymOfVirtualKey(int virtualKey); // 0 when the virtual key has none
int VirtualKeyOfKeysym(std::uint32_t keysym);     // 0 when none; letters/digits case-insensitive
