#include "virtualkeys.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include <algorithm>
#include <array>

namespace {

struct TVirtualKeysym {
    int VirtualKey;
    std::uint32_t Keysym;
};

// Both directions; the first row of a keysym gives its virtual key.
constexpr auto Mapped = std::to_array<TVirtualKeysym>({
    {3, XKB_KEY_Cancel},
    {8, XKB_KEY_BackSpace},
    {9, XKB_KEY_Tab},
    {12, XKB_KEY_Clear},
    {13, XKB_KEY_Return},
    {16, XKB_KEY_Shift_L},   // VK_SHIFT
    {17, XKB_KEY_Control_L}, // VK_CONTROL
    {18, XKB_KEY_Alt_L},     // VK_MENU
    {19, XKB_KEY_Pause},
    {20, XKB_KEY_Caps_Lock},
    {27, XKB_KEY_Escape},
    {32, XKB_KEY_space},
    {33, XKB_KEY_Prior},
    {34, XKB_KEY_Next},
    {35, XKB_KEY_End},
    {36, XKB_KEY_Home},
    {37, XKB_KEY_Left},
    {38, XKB_KEY_Up},
    {39, XKB_KEY_Right},
    {40, XKB_KEY_Down},
    {41, XKB_KEY_Select},
    {44, XKB_KEY_Print}, // VK_SNAPSHOT, the Print Screen key
    {43, XKB_KEY_Execute},
    {45, XKB_KEY_Insert},
    {46, XKB_KEY_Delete},
    {47, XKB_KEY_Help},
    {91, XKB_KEY_Super_L}, // VK_LWIN
    {92, XKB_KEY_Super_R}, // VK_RWIN
    {93, XKB_KEY_Menu},    // VK_APPS
    {95, XKB_KEY_XF86Sleep},
    {96, XKB_KEY_KP_0},
    {97, XKB_KEY_KP_1},
    {98, XKB_KEY_KP_2},
    {99, XKB_KEY_KP_3},
    {100, XKB_KEY_KP_4},
    {101, XKB_KEY_KP_5},
    {102, XKB_KEY_KP_6},
    {103, XKB_KEY_KP_7},
    {104, XKB_KEY_KP_8},
    {105, XKB_KEY_KP_9},
    {106, XKB_KEY_KP_Multiply},
    {107, XKB_KEY_KP_Add},
    {108, XKB_KEY_KP_Separator},
    {109, XKB_KEY_KP_Subtract},
    {110, XKB_KEY_KP_Decimal},
    {111, XKB_KEY_KP_Divide},
    {144, XKB_KEY_Num_Lock},
    {145, XKB_KEY_Scroll_Lock},
    {160, XKB_KEY_Shift_L},
    {161, XKB_KEY_Shift_R},
    {162, XKB_KEY_Control_L},
    {163, XKB_KEY_Control_R},
    {164, XKB_KEY_Alt_L},
    {165, XKB_KEY_Alt_R},
    {166, XKB_KEY_XF86Back},
    {167, XKB_KEY_XF86Forward},
    {168, XKB_KEY_XF86Refresh},
    {169, XKB_KEY_XF86Stop},
    {170, XKB_KEY_XF86Search},
    {171, XKB_KEY_XF86Favorites},
    {172, XKB_KEY_XF86HomePage},
    {173, XKB_KEY_XF86AudioMute},
    {174, XKB_KEY_XF86AudioLowerVolume},
    {175, XKB_KEY_XF86AudioRaiseVolume},
    {176, XKB_KEY_XF86AudioNext},
    {177, XKB_KEY_XF86AudioPrev},
    {178, XKB_KEY_XF86AudioStop},
    {179, XKB_KEY_XF86AudioPlay},
    {180, XKB_KEY_XF86Mail},
    // The punctuation keys of a US layout, by their unshifted symbol.
    {186, XKB_KEY_semicolon},
    {187, XKB_KEY_equal},
    {188, XKB_KEY_comma},
    {189, XKB_KEY_minus},
    {190, XKB_KEY_period},
    {191, XKB_KEY_slash},
    {192, XKB_KEY_grave},
    {219, XKB_KEY_bracketleft},
    {220, XKB_KEY_backslash},
    {221, XKB_KEY_bracketright},
    {222, XKB_KEY_apostrophe},
    {226, XKB_KEY_less}, // VK_OEM_102, the extra key of ISO keyboards
});

// One way only: other keysyms that the same keys send.
constexpr auto Aliases = std::to_array<TVirtualKeysym>({
    {3, XKB_KEY_Break},
    {9, XKB_KEY_ISO_Left_Tab},
    {13, XKB_KEY_KP_Enter},
    {16, XKB_KEY_Shift_R},
    {17, XKB_KEY_Control_R},
    {18, XKB_KEY_Alt_R},
    {18, XKB_KEY_Meta_L},
    {18, XKB_KEY_Meta_R},
    {18, XKB_KEY_ISO_Level3_Shift},
    {32, XKB_KEY_KP_Space},
    {9, XKB_KEY_KP_Tab},
    {187, XKB_KEY_KP_Equal},
});

// What the keypad's digit and decimal keys are while NumLock is off; also one way only.
constexpr auto KeypadAliases = std::to_array<TVirtualKeysym>({
    {12, XKB_KEY_KP_Begin},
    {33, XKB_KEY_KP_Prior},
    {34, XKB_KEY_KP_Next},
    {35, XKB_KEY_KP_End},
    {36, XKB_KEY_KP_Home},
    {37, XKB_KEY_KP_Left},
    {38, XKB_KEY_KP_Up},
    {39, XKB_KEY_KP_Right},
    {40, XKB_KEY_KP_Down},
    {45, XKB_KEY_KP_Insert},
    {46, XKB_KEY_KP_Delete},
});

constexpr int VkNumpad0 = 96, VkNumpad9 = 105, VkDecimal = 110;

} // namespace

std::uint32_t KeysymOfVirtualKey(int virtualKey) {
    if (virtualKey >= '0' && virtualKey <= '9')
        return XKB_KEY_0 + static_cast<std::uint32_t>(virtualKey - '0');
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return XKB_KEY_a + static_cast<std::uint32_t>(virtualKey - 'A');
    if (virtualKey >= 112 && virtualKey <= 135) // VK_F1..VK_F24
        return XKB_KEY_F1 + static_cast<std::uint32_t>(virtualKey - 112);
    auto row = std::find_if(Mapped.begin(), Mapped.end(), [virtualKey](const TVirtualKeysym& r) {
        return r.VirtualKey == virtualKey;
    });
    return row != Mapped.end() ? row->Keysym : 0;
}

int VirtualKeyOfKeysym(std::uint32_t keysym) {
    if (keysym >= XKB_KEY_0 && keysym <= XKB_KEY_9)
        return '0' + static_cast<int>(keysym - XKB_KEY_0);
    if (keysym >= XKB_KEY_a && keysym <= XKB_KEY_z)
        return 'A' + static_cast<int>(keysym - XKB_KEY_a);
    if (keysym >= XKB_KEY_A && keysym <= XKB_KEY_Z)
        return 'A' + static_cast<int>(keysym - XKB_KEY_A);
    if (keysym >= XKB_KEY_F1 && keysym <= XKB_KEY_F24)
        return 112 + static_cast<int>(keysym - XKB_KEY_F1);
    auto matches = [keysym](const TVirtualKeysym& r) { return r.Keysym == keysym; };
    if (auto row = std::find_if(Aliases.begin(), Aliases.end(), matches); row != Aliases.end())
        return row->VirtualKey;
    if (auto row = std::find_if(KeypadAliases.begin(), KeypadAliases.end(), matches);
        row != KeypadAliases.end())
        return row->VirtualKey;
    auto row = std::find_if(Mapped.begin(), Mapped.end(), matches);
    return row != Mapped.end() ? row->VirtualKey : 0;
}

std::uint32_t KeypadKeysymOfVirtualKey(int virtualKey) {
    auto row =
        std::find_if(KeypadAliases.begin(), KeypadAliases.end(),
                     [virtualKey](const TVirtualKeysym& r) { return r.VirtualKey == virtualKey; });
    return row != KeypadAliases.end() ? row->Keysym : 0;
}

bool FollowsNumLock(int virtualKey) {
    return (virtualKey >= VkNumpad0 && virtualKey <= VkNumpad9) || virtualKey == VkDecimal;
}
