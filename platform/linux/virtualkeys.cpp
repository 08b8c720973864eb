// SPDX-License-Identifier: GPL-3.0-or-later
#include "virtualkeys.h"

#include "keytable.h"

#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>

namespace {

// Translates between virtual keys and X keysyms by table lookup, with 0 for no match in either
// direction. The main table is built from the key table on first use and is not changed
// afterwards. The two alias lists add further keysyms that lead to a virtual key, and they are
// searched before the main table. KeysymOfVirtualKey ignores them, so it gives only the keysym of
// the key table; the keypad list is also read backwards, by KeypadKeysymOfVirtualKey.
struct TVirtualKeysym {
    int VirtualKey;
    std::uint32_t Keysym;
};

// One way only: other keysyms that the same keys send.
constexpr auto Aliases = std::to_array<TVirtualKeysym>({
    {VK_CANCEL, XKB_KEY_Break},
    {VK_TAB, XKB_KEY_ISO_Left_Tab},
    {VK_RETURN, XKB_KEY_KP_Enter},
    {VK_SHIFT, XKB_KEY_Shift_R},
    {VK_CONTROL, XKB_KEY_Control_R},
    {VK_MENU, XKB_KEY_Alt_R},
    {VK_MENU, XKB_KEY_Meta_L},
    {VK_MENU, XKB_KEY_Meta_R},
    {VK_MENU, XKB_KEY_ISO_Level3_Shift},
    {VK_SPACE, XKB_KEY_KP_Space},
    {VK_TAB, XKB_KEY_KP_Tab},
    {VK_OEM_PLUS, XKB_KEY_KP_Equal},
});

// What the keypad's digit and decimal keys are while NumLock is off; also one way only.
constexpr auto KeypadAliases = std::to_array<TVirtualKeysym>({
    {VK_CLEAR, XKB_KEY_KP_Begin},
    {VK_PRIOR, XKB_KEY_KP_Prior},
    {VK_NEXT, XKB_KEY_KP_Next},
    {VK_END, XKB_KEY_KP_End},
    {VK_HOME, XKB_KEY_KP_Home},
    {VK_LEFT, XKB_KEY_KP_Left},
    {VK_UP, XKB_KEY_KP_Up},
    {VK_RIGHT, XKB_KEY_KP_Right},
    {VK_DOWN, XKB_KEY_KP_Down},
    {VK_INSERT, XKB_KEY_KP_Insert},
    {VK_DELETE, XKB_KEY_KP_Delete},
});

// The keysyms of the key table, both ways: the first row of a keysym gives its virtual key.
struct TKeysymTable {
    // Indexed by virtual key; 0 marks one without a keysym.
    std::array<std::uint32_t, 256> KeysymOfVirtualKey{};
    std::unordered_map<std::uint32_t, int> VirtualKeyOfKeysym;
};

const TKeysymTable& Keysyms() {
    // A function-local static is initialised once, even with several threads, so the names are
    // resolved a single time.
    static const TKeysymTable table = [] {
        TKeysymTable built;
        for (const TKey& key : Keys) {
            if (key.Keysym.empty())
                continue;
            const std::uint32_t keysym =
                xkb_keysym_from_name(std::string(key.Keysym).c_str(), XKB_KEYSYM_NO_FLAGS);
            // When rows repeat, the directions differ: here a later row for the same virtual key
            // overwrites the earlier, while emplace below keeps the first row of a keysym. A
            // virtual key outside 0 to 255 makes at() throw.
            built.KeysymOfVirtualKey.at(static_cast<std::size_t>(key.VirtualKey)) = keysym;
            built.VirtualKeyOfKeysym.emplace(keysym, key.VirtualKey);
        }
        return built;
    }();
    return table;
}

} // namespace

std::uint32_t KeysymOfVirtualKey(int virtualKey) {
    if (virtualKey < 0 || virtualKey >= 256)
        return 0;
    return Keysyms().KeysymOfVirtualKey[static_cast<std::size_t>(virtualKey)];
}

int VirtualKeyOfKeysym(std::uint32_t keysym) {
    // Capital letters are computed, not looked up: XKB_KEY_C lies 2 above XKB_KEY_A, which gives
    // 'A' + 2 = 'C'. Other keysyms, small letters included, go on to the tables.
    if (keysym >= XKB_KEY_A && keysym <= XKB_KEY_Z)
        return 'A' + static_cast<int>(keysym - XKB_KEY_A);
    auto matches = [keysym](const TVirtualKeysym& r) { return r.Keysym == keysym; };
    if (auto row = std::find_if(Aliases.begin(), Aliases.end(), matches); row != Aliases.end())
        return row->VirtualKey;
    if (auto row = std::find_if(KeypadAliases.begin(), KeypadAliases.end(), matches);
        row != KeypadAliases.end())
        return row->VirtualKey;
    const auto& byKeysym = Keysyms().VirtualKeyOfKeysym;
    const auto found = byKeysym.find(keysym);
    return found != byKeysym.end() ? found->second : 0;
}

// Each virtual key occurs once in the list, so the first match is the only one. Digits such as
// VK_NUMPAD1 are not in it and give 0, for which the hot key service finds no keycodes and adds no
// grabs.
std::uint32_t KeypadKeysymOfVirtualKey(int virtualKey) {
    auto row =
        std::find_if(KeypadAliases.begin(), KeypadAliases.end(),
                     [virtualKey](const TVirtualKeysym& r) { return r.VirtualKey == virtualKey; });
    return row != KeypadAliases.end() ? row->Keysym : 0;
}

// Only the ten digits and the decimal key change with NumLock. For these the hot key service keeps
// just the grabs that include the NumLock bit.
bool FollowsNumLock(int virtualKey) {
    return (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD9) || virtualKey == VK_DECIMAL;
}
