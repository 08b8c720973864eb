#pragma once

#include "messagewindows.h"

// Modifier flags of a hot key registration.
inline constexpr unsigned MOD_ALT = 1;
inline constexpr unsigned MOD_CONTROL = 2;
inline constexpr unsigned MOD_SHIFT = 4;
inline constexpr unsigned MOD_WIN = 8;

// System-wide hot keys. A press is posted to the window as WM_HOTKEY with wParam = id and
// lParam = modifiers in the low word, virtual key in the high word.
class THotKeyService {
public:
    virtual ~THotKeyService() = default;
    // False when the combination is held already, by this process or another program, or when
    // the window does not exist. Virtual key 0 is accepted and never fires.
    virtual bool RegisterHotKey(TWindowHandle window, int id, unsigned modifiers,
                                int virtualKey) = 0;
    virtual bool UnregisterHotKey(TWindowHandle window, int id) = 0;
};
