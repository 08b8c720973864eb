// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakedesktopnotifications.h"
#include "fakekeyboard.h"
#include "keyplayback.h"
#include "recordingjournalplayer.h"

#include <QString>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks PlayKeyString from the parsed string to the events handed out. A call parses the string,
// queues key events and sets a journal hook; the recording player then draws the events through
// the Playback procedure until the last one removes the hook. The queue and the services are
// global, so a playback left unfinished would make the next call do nothing. Tests therefore drain
// the player before they start another string.
struct TKey {
    std::uint32_t Message;
    std::uint32_t VirtualKey;
    bool operator==(const TKey&) const = default;
};

// GoogleTest finds this by argument lookup and uses it to show mismatched keys as message and
// virtual key instead of raw bytes.
void PrintTo(const TKey& key, std::ostream* out) {
    *out << key.Message << ':' << key.VirtualKey;
}

constexpr TKey Down(std::uint32_t vk) {
    return {WM_KEYDOWN, vk};
}
constexpr TKey Up(std::uint32_t vk) {
    return {WM_KEYUP, vk};
}
// The system messages belong to Alt: "%f" sends both Alt and F with them.
constexpr TKey SysDown(std::uint32_t vk) {
    return {WM_SYSKEYDOWN, vk};
}
constexpr TKey SysUp(std::uint32_t vk) {
    return {WM_SYSKEYUP, vk};
}

std::vector<std::string> Warnings;

// Takes warnings of any category, so a test that counts them also notices unexpected ones.
void RecordWarning(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtWarningMsg)
        Warnings.push_back(text.toStdString());
}

class KeyPlayback : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock moves on by one with each call, which makes the times of successive events
        // distinct and predictable.
        SetPlaybackServices({&Keyboard, &Player, [this] { return ++Ticks; }});
        Warnings.clear();
        PreviousHandler = qInstallMessageHandler(RecordWarning);
    }
    void TearDown() override {
        // Must come before the services are cleared, as draining still needs the player.
        Player.Play(); // back to idle for the next test
        qInstallMessageHandler(PreviousHandler);
        // The services point into this fixture, which is about to be destroyed.
        SetPlaybackServices({});
    }

    // Keeps message and virtual key only; scan codes and times have a test of their own.
    std::vector<TKey> Keys(const std::vector<TEventMsg>& events) {
        std::vector<TKey> keys;
        for (const auto& event : events)
            keys.push_back({event.message, event.paramL});
        return keys;
    }

    TFakeKeyboard Keyboard;
    TRecordingJournalPlayer Player;
    std::uint32_t Ticks = 1000;
    QtMessageHandler PreviousHandler = nullptr;
};

struct TSequenceCase {
    const char* Keys;
    std::vector<TKey> Expected;
};

TEST_F(KeyPlayback, QueuesTheEventsOfEachKeystrokeString) {
    // Shift comes from the layout or from a mark: "A" and "+a" give the same events, and "{+}" is
    // Shift with key 187. With Alt alone a letter becomes a system key, as in "%f", but the digit
    // in "%1" does not, nor does F once Ctrl is added in "^%f", where only Alt itself stays one.
    // In "^+ab" Ctrl is released after a and Shift holds for b. A mark at the very end, as in
    // "abc+", is dropped when keys came before it.
    const TSequenceCase cases[] = {
        {"ab", {Down('A'), Up('A'), Down('B'), Up('B')}},
        {"A", {Down(16), Down('A'), Up('A'), Up(16)}},
        {"+a", {Down(16), Down('A'), Up('A'), Up(16)}},
        {"%f", {SysDown(18), SysDown('F'), SysUp('F'), SysUp(18)}},
        {"%1", {SysDown(18), Down('1'), Up('1'), SysUp(18)}},
        {"^%{DEL}", {SysDown(18), Down(17), Down(46), Up(46), Up(17), SysUp(18)}},
        {"^%f", {SysDown(18), Down(17), Down('F'), Up('F'), Up(17), SysUp(18)}},
        {"^+ab", {Down(17), Down('A'), Up('A'), Up(17), Down(16), Down('B'), Up('B'), Up(16)}},
        {"{enter}{Enter}{ENTER}~",
         {Down(13), Up(13), Down(13), Up(13), Down(13), Up(13), Down(13), Up(13)}},
        {"+{TAB}", {Down(16), Down(9), Up(9), Up(16)}},
        {"{bksp}{PgDn}{f12}{scrolllock}",
         {Down(8), Up(8), Down(34), Up(34), Down(123), Up(123), Down(145), Up(145)}},
        {"{+}", {Down(16), Down(187), Up(187), Up(16)}},
        {"{%}{^}{~}",
         {Down(16), Down('5'), Up('5'), Up(16), Down(16), Down('6'), Up('6'), Up(16), Down(16),
          Down(192), Up(192), Up(16)}},
        {"}", {Down(16), Down(221), Up(221), Up(16)}},
        {"{{}", {Down(16), Down(219), Up(219), Up(16)}},
        {"abc+", {Down('A'), Up('A'), Down('B'), Up('B'), Down('C'), Up('C')}},
        // An unclosed token at the end is looked up without the last character.
        {"{ENTERX", {Down(13), Up(13)}},
        // Characters outside the layout go as themselves, with the marks still applied.
        {"é", {Down(VK_PACKET), Up(VK_PACKET)}},
        {"+€", {Down(16), Down(VK_PACKET), Up(VK_PACKET), Up(16)}},
        {"a\nb", {Down('A'), Up('A'), Down(13), Up(13), Down('B'), Up('B')}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.Keys);
        ASSERT_EQ(PlayKeyString(test.Keys), PlayStarted);
        EXPECT_EQ(Keys(Player.Play()), test.Expected);
        // Handing out the last event must have removed the hook, or the next row would not be
        // played.
        EXPECT_FALSE(Player.IsHooked());
    }
}

TEST_F(KeyPlayback, FillsEachRecordWithScanCodeTimeAndNoWindow) {
    ASSERT_EQ(PlayKeyString("a"), PlayStarted);
    const auto events = Player.Play();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].paramH, Keyboard.MapVirtualKey('A'));
    // Rules out that the comparison above merely matched two zeros.
    EXPECT_NE(events[0].paramH, 0u);
    // Ticks starts at 1000 and is raised before it is returned, so the two events get 1001 and
    // 1002.
    EXPECT_EQ(events[0].time, 1001u);
    EXPECT_EQ(events[1].time, 1002u);
    EXPECT_EQ(events[0].hwnd, 0u);
}

TEST_F(KeyPlayback, WalksTheStringByCodePointsAndSendsUntypableOnesAsThemselves) {
    // é, €, a four-byte emoji, then a stray byte that is no UTF-8 (taken as Latin-1).
    ASSERT_EQ(PlayKeyString("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xE9z"), PlayStarted);
    std::vector<std::uint32_t> characters;
    // Presses alone are enough to see each character once. A VK_PACKET event has its code point in
    // paramH, while a key of the layout is known by paramL, which is why z shows up as 'Z'.
    for (const auto& event : Player.Play())
        if (event.message == WM_KEYDOWN)
            characters.push_back(event.paramL == VK_PACKET ? event.paramH : event.paramL);
    EXPECT_EQ(characters, (std::vector<std::uint32_t>{0xE9, 0x20AC, 0x1F600, 0xE9, 'Z'}));
}

// Keys is a std::string because one row builds its text at run time. Message leaves out the prefix
// shared by all warnings.
struct TFailureCase {
    std::string Keys;
    std::uint8_t Result;
    const char* Message;
};

TEST_F(KeyPlayback, RejectsBadStringsWithoutTypingAnything) {
    // A name may have up to 12 characters: ABCDEFGHIJKL is looked up and unknown, while a
    // thirteenth letter means the brace was not found in time. "{ENTER" fails because an unclosed
    // token at the end loses its last character in the lookup, leaving ENTE. "x{FOO}" shows that a
    // valid start is not typed either.
    const TFailureCase cases[] = {
        {"{FOO}", PlayInvalidToken, "unknown key name {FOO}"},
        {"{}", PlayInvalidToken, "unknown key name {}"},
        {"x{FOO}", PlayInvalidToken, "unknown key name {FOO}"},
        {"{é}", PlayInvalidToken, "unknown key name {é}"},
        {"{ABCDEFGHIJKLM}", PlayInvalidToken, "no closing brace after {ABCDEFGHIJKL"},
        {"{ABCDEFGHIJKL}", PlayInvalidToken, "unknown key name {ABCDEFGHIJKL}"},
        {"{ENTER", PlayInvalidToken, "unknown key name {ENTER"},
        {"{}}", PlayInvalidToken, "unknown key name {}"},
        {"+", PlayFailed, "'+' with no key after it"},
        {"^%", PlayFailed, "'^%' with no key after it"},
        {std::string(MaxKeyStringBytes + 1, 'a'), PlayInvalidToken,
         "keystroke string of 65537 bytes, longer than the 65536 allowed"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.Keys);
        Warnings.clear();
        EXPECT_EQ(PlayKeyString(test.Keys), test.Result);
        ASSERT_EQ(Warnings.size(), 1u);
        EXPECT_EQ(Warnings[0], std::string("Keystrokes not played: ") + test.Message);
        // The count runs over all rows, so it proves that no row so far has set a hook.
        EXPECT_EQ(Player.HooksSet, 0);
    }
    // Nothing of a failed call lingers: the next string plays on its own.
    ASSERT_EQ(PlayKeyString("b"), PlayStarted);
    EXPECT_EQ(Keys(Player.Play()), (std::vector<TKey>{Down('B'), Up('B')}));
}

TEST_F(KeyPlayback, EmptyStringDoesNothing) {
    EXPECT_EQ(PlayKeyString(""), PlayStarted);
    // Success without a hook: there is no event that could ever end such a playback.
    EXPECT_EQ(Player.HooksSet, 0);
    EXPECT_TRUE(Warnings.empty());
}

TEST_F(KeyPlayback, RefusedHookGivesCodeOneAndStaysIdle) {
    Player.RefuseHooks = true;
    EXPECT_EQ(PlayKeyString("a"), PlayHookNotSet);
    ASSERT_EQ(Warnings.size(), 1u);
    EXPECT_EQ(Warnings[0], "Keystrokes not played: Could not set hook");
    Player.RefuseHooks = false;
    ASSERT_EQ(PlayKeyString("a"), PlayStarted); // not still "playing"
    // The result code alone would not prove a fresh start, since a call during a playback also
    // returns PlayStarted. The two events do.
    EXPECT_EQ(Player.Play().size(), 2u);
}

TEST_F(KeyPlayback, TheLongestAllowedStringPlays) {
    ASSERT_EQ(PlayKeyString(std::string(MaxKeyStringBytes, 'a')), PlayStarted);
    // A lower-case a needs no Shift, so each byte gives one press and one release: 2 * 65536 =
    // 131072 events.
    EXPECT_EQ(Player.Play().size(), 2 * MaxKeyStringBytes);
}

TEST_F(KeyPlayback, WithoutAKeyboardOrPlayerNothingIsTypedAndTheUserIsTold) {
    TFakeDesktopNotifications notifications;
    // Both missing, then only the player, then only the keyboard.
    const TPlaybackServices missing[] = {{}, {&Keyboard, nullptr, {}}, {nullptr, &Player, {}}};
    for (const auto& services : missing) {
        SetPlaybackServices(services, {nullptr, &notifications});
        EXPECT_EQ(PlayKeyString("a"), PlayHookNotSet);
    }
    EXPECT_EQ(Player.HooksSet, 0);
    ASSERT_EQ(notifications.Shown.size(), 3u);
    EXPECT_EQ(notifications.Shown[0].Body, "no keyboard to type on");
    EXPECT_EQ(Warnings.size(), 3u);
    // A string the parser would refuse still gives its own code where it can be parsed.
    SetPlaybackServices({&Keyboard, &Player, [this] { return ++Ticks; }},
                        {nullptr, &notifications});
    EXPECT_EQ(PlayKeyString("{FOO}"), PlayInvalidToken);
    // A parse error gives its code but no notification, so the count stays at the three from the
    // loop.
    EXPECT_EQ(notifications.Shown.size(), 3u);
}

TEST_F(KeyPlayback, APlaybackThePlayerCancelsIsReportedAndLeavesNothingBehind) {
    TFakeDesktopNotifications notifications;
    std::vector<std::string> cancelled;
    SetPlaybackServices(
        {&Keyboard, &Player, [this] { return ++Ticks; }},
        {[&](const std::string& reason) { cancelled.push_back(reason); }, &notifications});
    ASSERT_EQ(PlayKeyString("ab"), PlayStarted);
    // One cancel has to arrive in three places: the callback, the notification and the log.
    Player.Cancel("Shift is held down");
    EXPECT_EQ(cancelled, std::vector<std::string>{"Shift is held down"});
    ASSERT_EQ(notifications.Shown.size(), 1u);
    EXPECT_EQ(notifications.Shown[0].Summary, "Keystrokes not typed");
    EXPECT_EQ(notifications.Shown[0].Body, "Shift is held down");
    EXPECT_EQ(Warnings, std::vector<std::string>{"Keystrokes not played: Shift is held down"});
    // No longer playing: the next string plays on its own.
    ASSERT_EQ(PlayKeyString("c"), PlayStarted);
    EXPECT_EQ(Keys(Player.Play()), (std::vector<TKey>{Down('C'), Up('C')}));
}

TEST_F(KeyPlayback, StopPlaybackEndsARunningPlayback) {
    ASSERT_EQ(PlayKeyString("ab"), PlayStarted);
    // Takes one of the four events, so the stop comes in the middle of a key press.
    Player.Play(1);
    StopPlayback();
    EXPECT_FALSE(Player.IsHooked());
    EXPECT_EQ(Player.Unhooks, 1);
    // Replacing the services ends a playback as well.
    ASSERT_EQ(PlayKeyString("ab"), PlayStarted);
    SetPlaybackServices({&Keyboard, &Player, [this] { return ++Ticks; }});
    EXPECT_FALSE(Player.IsHooked());
    // The count includes the unhook by StopPlayback above.
    EXPECT_EQ(Player.Unhooks, 2);
    ASSERT_EQ(PlayKeyString("c"), PlayStarted);
    // No events of the interrupted "ab" may appear before these.
    EXPECT_EQ(Keys(Player.Play()), (std::vector<TKey>{Down('C'), Up('C')}));
}

TEST_F(KeyPlayback, HookHandsOutEventsUntilTheLastSkipUnhooksIt) {
    ASSERT_EQ(PlayKeyString("ab"), PlayStarted);
    EXPECT_EQ(Player.HookKind, WH_JOURNALPLAYBACK);
    EXPECT_EQ(Player.Procedure, &Playback);

    TEventMsg first{}, again{};
    // HC_GETNEXT only looks at the current event and HC_SKIP moves on. Asking twice must give the
    // same record, time included, although the clock advances whenever it is read.
    EXPECT_EQ(Playback(HC_GETNEXT, 0, &first), 0);
    EXPECT_EQ(Playback(HC_GETNEXT, 0, &again), 0);
    EXPECT_EQ(TKey(first.message, first.paramL), Down('A'));
    EXPECT_EQ(std::memcmp(&first, &again, sizeof first), 0);

    // Any other code goes to the next hook, unchanged, with its answer returned.
    Player.NextResult = 42;
    TEventMsg other{};
    EXPECT_EQ(Playback(3, 7, &other), 42);
    ASSERT_EQ(Player.NextCalls.size(), 1u);
    EXPECT_EQ(Player.NextCalls[0].Hook, Player.Handle);
    EXPECT_EQ(Player.NextCalls[0].Code, 3);
    EXPECT_EQ(Player.NextCalls[0].WParam, 7u);
    // The same pointer is passed on, not a copy of the record.
    EXPECT_EQ(Player.NextCalls[0].LParam, &other);

    // "ab" queues four events, so three skips lead to the last one, the release of B, with the
    // hook still in place.
    for (int skip = 0; skip < 3; ++skip)
        EXPECT_EQ(Playback(HC_SKIP, 0, nullptr), 0);
    EXPECT_TRUE(Player.IsHooked());
    TEventMsg last{};
    Playback(HC_GETNEXT, 0, &last);
    EXPECT_EQ(TKey(last.message, last.paramL), Up('B'));
    EXPECT_EQ(Playback(HC_SKIP, 0, nullptr), 0);
    EXPECT_FALSE(Player.IsHooked());
    EXPECT_EQ(Player.Unhooks, 1);
    // A stray skip after the end changes nothing.
    EXPECT_EQ(Playback(HC_SKIP, 0, nullptr), 0);
    EXPECT_EQ(Player.Unhooks, 1);
}

TEST_F(KeyPlayback, CallWhilePlayingLeavesTheRunningPlaybackAlone) {
    ASSERT_EQ(PlayKeyString("ab"), PlayStarted);
    const auto firstPart = Player.Play(1);
    EXPECT_EQ(PlayKeyString("xyz"), PlayStarted);
    // Had it been parsed, the result would be PlayInvalidToken.
    EXPECT_EQ(PlayKeyString("{FOO}"), PlayStarted); // not even parsed
    EXPECT_EQ(Player.HooksSet, 1);
    // The events from before and after the ignored calls are joined: together they must be exactly
    // "ab", with none lost, repeated or added.
    auto keys = Keys(firstPart);
    const auto rest = Keys(Player.Play());
    keys.insert(keys.end(), rest.begin(), rest.end());
    EXPECT_EQ(keys, (std::vector<TKey>{Down('A'), Up('A'), Down('B'), Up('B')}));

    ASSERT_EQ(PlayKeyString("c"), PlayStarted);
    EXPECT_EQ(Player.HooksSet, 2);
    EXPECT_EQ(Keys(Player.Play()), (std::vector<TKey>{Down('C'), Up('C')}));
}

} // namespace
