// SPDX-License-Identifier: GPL-3.0-or-later
#include "keyplayback.h"
#include "keysymactions.h"
#include "keysymkeyboard.h"
#include "portaljournalplayer.h"
#include "recordingjournalplayer.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

// Checks how journal events and whole keystroke strings turn into X keysyms. The first test feeds
// hand-made events straight to KeysymOfJournalEvent. The second installs a keyboard and a
// recording player, lets PlayKeyString parse and queue a string, then converts what the player
// collected. Playback services are global, so they must be set before the first string and hold
// pointers to the test's locals until cleared.
TEventMsg Event(std::uint32_t message, std::uint32_t virtualKey, std::uint32_t scanOrCharacter) {
    return {message, virtualKey, scanOrCharacter, 0, 0};
}

struct TEventCase {
    const char* Name;
    TEventMsg Event;
    std::uint32_t Keysym;
};

TEST(KeysymOfJournalEvent, CharactersByTheirOwnKeysymKeysByTheirVirtualKey) {
    // With VK_PACKET the third field is the character itself, so U'漢' (0x6F22) gives 0x1000000 +
    // 0x6F22. The surrogate 0xD800 and 0x110000, one past the last code point, have no keysym.
    // Other keys go by virtual key alone: 'A' gives the lower-case keysym, whatever the scan code.
    const TEventCase cases[] = {
        {"a", Event(WM_KEYDOWN, VK_PACKET, U'a'), XKB_KEY_a},
        {"A", Event(WM_KEYUP, VK_PACKET, U'A'), XKB_KEY_A},
        {"space", Event(WM_KEYDOWN, VK_PACKET, U' '), XKB_KEY_space},
        {"tilde", Event(WM_KEYDOWN, VK_PACKET, U'~'), XKB_KEY_asciitilde},
        {"e acute", Event(WM_KEYDOWN, VK_PACKET, U'é'), XKB_KEY_eacute},
        {"euro", Event(WM_KEYDOWN, VK_PACKET, U'€'), XKB_KEY_EuroSign},
        {"omega", Event(WM_KEYDOWN, VK_PACKET, U'Ω'), XKB_KEY_Greek_OMEGA},
        {"han, a Unicode keysym", Event(WM_KEYDOWN, VK_PACKET, U'漢'), 0x1000000 + 0x6F22},
        {"beyond the BMP", Event(WM_KEYDOWN, VK_PACKET, U'😀'), 0x1000000 + 0x1F600},
        {"surrogate", Event(WM_KEYDOWN, VK_PACKET, 0xD800), XKB_KEY_NoSymbol},
        {"beyond Unicode", Event(WM_KEYDOWN, VK_PACKET, 0x110000), XKB_KEY_NoSymbol},
        {"Enter", Event(WM_KEYDOWN, VK_RETURN, 28), XKB_KEY_Return},
        {"Tab", Event(WM_KEYUP, 9, 0), XKB_KEY_Tab},
        {"Shift", Event(WM_KEYDOWN, 16, 0), XKB_KEY_Shift_L},
        {"Ctrl", Event(WM_KEYDOWN, 17, 0), XKB_KEY_Control_L},
        {"Alt, a system key", Event(WM_SYSKEYDOWN, 18, 0), XKB_KEY_Alt_L},
        {"Alt up", Event(WM_SYSKEYUP, 18, 0), XKB_KEY_Alt_L},
        {"Win", Event(WM_KEYDOWN, 91, 0), XKB_KEY_Super_L},
        {"letter key", Event(WM_KEYDOWN, 'A', 30), XKB_KEY_a},
        {"F12", Event(WM_KEYDOWN, 123, 0), XKB_KEY_F12},
        {"Delete", Event(WM_KEYDOWN, 46, 0), XKB_KEY_Delete},
        {"no such virtual key", Event(WM_KEYDOWN, 255, 0), XKB_KEY_NoSymbol},
        {"not a key event", Event(0x200, VK_PACKET, U'a'), XKB_KEY_NoSymbol},
    };
    for (const auto& row : cases)
        EXPECT_EQ(KeysymOfJournalEvent(row.Event), row.Keysym) << row.Name;
}

// What a keystroke string sends on the keysym keyboard, from the parser to the portal's calls.
TEST(KeysymKeyboard, KeystrokeStringsBecomeKeysymsWithoutALayout) {
    TKeysymKeyboard keyboard;
    TRecordingJournalPlayer player;
    // The clock can stand still at 0 because event times are not compared here.
    SetPlaybackServices({&keyboard, &player, [] { return std::uint32_t{0}; }});
    // No layout is involved, so "{+}" is expected as a bare plus keysym, without a Shift press
    // around it. In "^+ab" Ctrl surrounds a and Shift surrounds b.
    const struct {
        std::string Keys;
        std::vector<TKeysymAction> Expected;
    } cases[] = {
        {"aB1", Taps("aB1")},
        {"é€Ω漢", TapsOf({XKB_KEY_eacute, XKB_KEY_EuroSign, XKB_KEY_Greek_OMEGA, 0x1006F22})},
        {"^a", With(XKB_KEY_Control_L, Tap(XKB_KEY_a))},
        {"+{TAB}", With(XKB_KEY_Shift_L, Tap(XKB_KEY_Tab))},
        {"%{F4}", With(XKB_KEY_Alt_L, Tap(XKB_KEY_F4))},
        {"~", Tap(XKB_KEY_Return)},
        {"a\nb", Join({Tap(XKB_KEY_a), Tap(XKB_KEY_Return), Tap(XKB_KEY_b)})},
        {"{+}{~}", Join({Tap(XKB_KEY_plus), Tap(XKB_KEY_asciitilde)})},
        {"^+ab",
         Join({With(XKB_KEY_Control_L, Tap(XKB_KEY_a)), With(XKB_KEY_Shift_L, Tap(XKB_KEY_b))})},
    };
    for (const auto& row : cases) {
        ASSERT_EQ(PlayKeyString(row.Keys), PlayStarted) << row.Keys;
        // A system key press counts as a press too: "%{F4}" presses Alt with WM_SYSKEYDOWN, which
        // would otherwise be recorded as a release.
        std::vector<TKeysymAction> sent;
        for (const TEventMsg& event : player.Play())
            sent.push_back({KeysymOfJournalEvent(event),
                            event.message == WM_KEYDOWN || event.message == WM_SYSKEYDOWN});
        EXPECT_EQ(sent, row.Expected) << row.Keys;
    }
    SetPlaybackServices({});
}

} // namespace
