// SPDX-License-Identifier: GPL-3.0-or-later
// Hot keys grabbed on a real X server and pressed with xdotool. Runs under with-xserver.
#include "activation.h"
#include "atomicfilestore.h"
#include "qtmessagewindows.h"
#include "syshotkey.h"
#include "traymenu.h"
#include "virtualkeys.h"
#include "x11hotkeyservice.h"

#include <QApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace {

// Drives TSysHotKey through TX11HotKeyService against a real X server: xdotool presses a
// combination, a grab catches it, and the index of the entry that fired lands in Fired for the
// test to compare. TXClient is a second connection that competes for grabs and reads the keymap
// and lock state, and TKeyRecorder shows the presses that no grab took. Lock state and layout live
// in the server and outlast a test, so tests that change them set them back at their end. The last
// tests need no fixture and check keysym mapping, message windows and the service without a
// display.
constexpr std::uint8_t KeyK = 44, KeyJ = 43, KeyY = 58, KeyF5 = 80, KeyReturn = 5;

// xdotool with its arguments; true when it succeeded.
bool Xdotool(const QStringList& arguments) {
    // Blocks until xdotool has ended. A program that cannot be started or that crashes gives a
    // negative result, so both count as failure too.
    return QProcess::execute("xdotool", arguments) == 0;
}

// A second X client of the test, beside Qt's connection.
class TXClient {
public:
    TXClient() : FConnection(xcb_connect(nullptr, nullptr)) {
        // Grabs are made on the root window, so they act whichever window has the focus.
        Root = xcb_setup_roots_iterator(xcb_get_setup(FConnection)).data->root;
    }
    // The server drops the grabs of a client that disconnects, so tests may leave theirs in place.
    ~TXClient() { xcb_disconnect(FConnection); }

    xcb_keycode_t Keycode(xcb_keysym_t keysym) const {
        // The symbol table is fetched anew on each call, so the answer follows the map in force
        // now. A table kept from the constructor would miss a setxkbmap run in the middle of a
        // test.
        std::unique_ptr<xcb_key_symbols_t, decltype(&xcb_key_symbols_free)> symbols(
            xcb_key_symbols_alloc(FConnection), &xcb_key_symbols_free);
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols.get(), keysym);
        // A keysym can sit on several keys; the first is taken, and 0 means that no key has it.
        const xcb_keycode_t first = codes ? codes[0] : 0;
        std::free(codes);
        return first;
    }

    // The modifier bit that a key sits on in the current map, 0 when none.
    std::uint16_t ModifierOf(xcb_keysym_t keysym) const {
        const xcb_keycode_t keycode = Keycode(keysym);
        std::unique_ptr<xcb_get_modifier_mapping_reply_t, decltype(&std::free)> map(
            xcb_get_modifier_mapping_reply(FConnection, xcb_get_modifier_mapping(FConnection),
                                           nullptr),
            &std::free);
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(map.get());
        // The reply holds eight rows of keycodes_per_modifier slots, in the order Shift, Lock,
        // Control, Mod1 to Mod5. The row number is therefore the bit: with 4 slots a row, a key
        // found at index 17 is in row 4, which gives 1 << 4, Mod2.
        for (int i = 0; i < 8 * map->keycodes_per_modifier; ++i)
            if (codes[i] == keycode)
                return static_cast<std::uint16_t>(1u << (i / map->keycodes_per_modifier));
        return 0;
    }

    // False when another client holds the same key with the same modifiers. A grab matches the
    // modifier state exactly, locks included: one for Ctrl+Alt does not cover Ctrl+Alt with
    // NumLock on, which is why the tests deal in lock variants.
    bool Grab(xcb_keycode_t keycode, std::uint16_t modifiers) {
        return Check(xcb_grab_key_checked(FConnection, 0, Root, modifiers, keycode,
                                          XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    }
    bool Ungrab(xcb_keycode_t keycode, std::uint16_t modifiers) {
        return Check(xcb_ungrab_key_checked(FConnection, keycode, Root, modifiers));
    }

    // The mask holds the modifiers in effect, so a lock shows in it for as long as it is on, not
    // just while its key is down.
    std::uint16_t ModifierState() const {
        std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> reply(
            xcb_query_pointer_reply(FConnection, xcb_query_pointer(FConnection, Root), nullptr),
            &std::free);
        return reply ? reply->mask : 0;
    }

    xcb_window_t Root = 0;

private:
    bool Check(xcb_void_cookie_t cookie) {
        // Waits for the server to handle the request, so when this returns the grab is in force or
        // refused, and a press sent next meets the final state.
        xcb_generic_error_t* error = xcb_request_check(FConnection, cookie);
        std::free(error);
        return error == nullptr;
    }

    xcb_connection_t* FConnection;
};

// Records the key presses that reach it while it has the focus.
class TKeyRecorder : public QWidget {
public:
    struct TPress {
        int Key;
        Qt::KeyboardModifiers Modifiers;
        // Lets HeldKeyFiresOnce tell the server's repeats from a first press.
        bool AutoRepeat;
    };
    std::vector<TPress> Presses;

    // A failed ASSERT leaves only this method, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // end the test as well. The window must be on screen before it can be given the focus, hence
    // the wait for exposure first.
    void Focus() {
        show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(this));
        ASSERT_TRUE(Xdotool({"windowfocus", "--sync", QString::number(winId())}));
        ASSERT_TRUE(QTest::qWaitFor([this] { return hasFocus() || isActiveWindow(); }, 2000));
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        Presses.push_back({event->key(), event->modifiers(), event->isAutoRepeat()});
    }
};

class X11HotKeys : public ::testing::Test {
protected:
    X11HotKeys() {
        // Only the index is kept. It is recorded while a test waits in Qt's event loop, so a test
        // has to wait after a press before it reads Fired.
        HotKey.OnHotKey = [this](TSysHotKey&, int index) { Fired.push_back(index); };
        HotKey.SetActive(true);
    }

    // Presses the combination and gives the desktop time to report it; the fired indexes since
    // the last call.
    std::vector<int> Press(const QString& combination) {
        // Firings from before this press are dropped, so a late one cannot be taken for its
        // result.
        Fired.clear();
        EXPECT_TRUE(Xdotool({"key", combination})) << combination.toStdString();
        // A loaded machine can take its time to deliver the press: up to a second for the
        // first firing, then a moment more for any second one.
        static_cast<void>(QTest::qWaitFor([&] { return !Fired.empty(); }, 1000));
        // When nothing is meant to fire, the wait above runs its full second, so an expected empty
        // result costs about 1060 ms.
        QTest::qWait(60);
        return Fired;
    }

    void SetLocks(bool capsLock, bool numLock) {
        // NumLock has no fixed modifier bit, unlike CapsLock, so it is looked up. A bit of 0 would
        // make every NumLock test below read as off.
        const std::uint16_t numLockBit = Client.ModifierOf(XKB_KEY_Num_Lock);
        ASSERT_NE(numLockBit, 0);
        const std::uint16_t state = Client.ModifierState();
        // The lock keys toggle, so each is pressed only when its state differs from the one
        // wanted; pressing without looking would turn a correct state around.
        if (bool(state & XCB_MOD_MASK_LOCK) != capsLock) {
            ASSERT_TRUE(Xdotool({"key", "Caps_Lock"}));
        }
        if (bool(state & numLockBit) != numLock) {
            ASSERT_TRUE(Xdotool({"key", "Num_Lock"}));
        }
        // Read again from the server, to show that the presses took effect before a test relies on
        // them.
        const std::uint16_t now = Client.ModifierState();
        ASSERT_EQ(bool(now & XCB_MOD_MASK_LOCK), capsLock);
        ASSERT_EQ(bool(now & numLockBit), numLock);
    }

    // The order matters: Service is built from Windows, and HotKey from both. Members are
    // destroyed in reverse, so HotKey goes while the other two still exist.
    TQtMessageWindows Windows;
    TX11HotKeyService Service{Windows};
    TSysHotKey HotKey{Windows, Service};
    std::vector<int> Fired;
    TXClient Client;
};

TEST_F(X11HotKeys, FireWithTheirIndexInEveryLockState) {
    ASSERT_TRUE(Service.Available());
    ASSERT_TRUE(HotKey.AddEntry(KeyK, hmCtrl | hmAlt).Registered);
    ASSERT_TRUE(HotKey.AddEntry(KeyF5, hmShift | hmWin).Registered);
    ASSERT_TRUE(HotKey.AddEntry(KeyReturn, hmAlt).Registered);
    // All four lock states are tried because each needs a grab of its own; a missing variant would
    // show up in just one of these rounds.
    for (const auto& [caps, num] :
         {std::pair{false, false}, {true, false}, {false, true}, {true, true}}) {
        SCOPED_TRACE(testing::Message() << "CapsLock " << caps << " NumLock " << num);
        SetLocks(caps, num);
        EXPECT_EQ(Press("ctrl+alt+k"), std::vector<int>{0});
        EXPECT_EQ(Press("shift+super+F5"), std::vector<int>{1});
        EXPECT_EQ(Press("alt+Return"), std::vector<int>{2});
        EXPECT_EQ(Press("ctrl+k"), std::vector<int>{}); // another combination of the same key
    }
    // The server keeps the locks after the test, and the next one would start with them on.
    SetLocks(false, false);
}

// The keypad as the key names mean it: its digits with NumLock on, Home, End and the rest with
// NumLock off. xdotool sends the keypad's keys by their NumLock-off names, with no Shift.
TEST_F(X11HotKeys, TheKeypadFollowsNumLock) {
    // The position in this list is the index that fires: 0 for Num 1, 1 for End, 2 for Home, 3 for
    // the keypad point, 4 for Delete, 5 for Num 7, 6 for Down Arrow.
    const char* names[] = {"Ctrl+Num 1",  "Ctrl+End",   "Ctrl+Home",      "Ctrl+Num .",
                           "Ctrl+Delete", "Ctrl+Num 7", "Ctrl+Down Arrow"};
    for (const char* name : names) {
        // Key code 0 means no key and would be accepted without ever firing, so an unknown name
        // has to be caught here.
        ASSERT_NE(GetHotKeyKeyCode(name), 0) << name;
        ASSERT_TRUE(
            HotKey.AddEntry(static_cast<std::uint8_t>(GetHotKeyKeyCode(name)), hmCtrl).Registered)
            << name;
    }
    struct TCase {
        bool NumLock;
        const char* Keys;
        std::vector<int> Fired;
    };
    // The same keypad key moves between two entries: KP_End fires 1 (End) with NumLock off and 0
    // (Num 1) with it on. KP_Down with NumLock on is the digit 2, which has no entry, so nothing
    // fires. The separate End, Home and Down keys give the same index in either state.
    const TCase cases[] = {
        {false, "ctrl+KP_End", {1}},  {false, "ctrl+KP_Home", {2}}, {false, "ctrl+KP_Delete", {4}},
        {false, "ctrl+KP_Down", {6}}, {false, "ctrl+End", {1}},     {false, "ctrl+Home", {2}},
        {true, "ctrl+KP_End", {0}},   {true, "ctrl+KP_Home", {5}},  {true, "ctrl+KP_Delete", {3}},
        {true, "ctrl+KP_Down", {}},   {true, "ctrl+End", {1}},      {true, "ctrl+Down", {6}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Keys << " NumLock " << c.NumLock);
        SetLocks(false, c.NumLock);
        EXPECT_EQ(Press(c.Keys), c.Fired);
    }
    SetLocks(false, false);
}

TEST_F(X11HotKeys, CombinationHeldByAnotherClientIsRefusedWithNoGrabLeft) {
    const xcb_keycode_t j = Client.Keycode(XKB_KEY_j);
    const std::uint16_t numLock = Client.ModifierOf(XKB_KEY_Num_Lock);
    const std::uint16_t ctrlAlt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
    // Together with the NumLock variant that Client takes, these make up the four lock states of
    // one combination.
    const std::uint16_t others[] = {0, XCB_MOD_MASK_LOCK,
                                    static_cast<std::uint16_t>(XCB_MOD_MASK_LOCK | numLock)};
    // Only one lock variant taken: the others were grabbed first and must be undone.
    ASSERT_TRUE(Client.Grab(j, ctrlAlt | numLock));
    // The refused entry still takes index 0 in the list.
    EXPECT_FALSE(HotKey.AddEntry(KeyJ, hmCtrl | hmAlt).Registered);

    TXClient third;
    // A grab succeeds only where no other client holds the variant, so each success proves that
    // the refused entry gave it back.
    for (std::uint16_t variant : others)
        EXPECT_TRUE(third.Grab(j, ctrlAlt | variant)) << "variant " << variant;
    EXPECT_EQ(Press("ctrl+alt+j"), std::vector<int>{});

    // Once free, the next registration gets it.
    for (std::uint16_t variant : others)
        ASSERT_TRUE(third.Ungrab(j, ctrlAlt | variant));
    ASSERT_TRUE(Client.Ungrab(j, ctrlAlt | numLock));
    EXPECT_TRUE(HotKey.AddEntry(KeyJ, hmCtrl | hmAlt).Registered);
    // Index 1, because the entry refused earlier still stands at 0.
    EXPECT_EQ(Press("ctrl+alt+j"), std::vector<int>{1});
}

TEST_F(X11HotKeys, SameCombinationTwiceInThisProcessIsRefused) {
    EXPECT_TRUE(HotKey.AddEntry(KeyK, hmCtrl | hmAlt).Registered);
    // The X server lets one client grab the same combination twice, so this refusal has to come
    // from the program's own bookkeeping.
    EXPECT_FALSE(HotKey.AddEntry(KeyK, hmCtrl | hmAlt).Registered);
    EXPECT_TRUE(HotKey.AddEntry(0, hmCtrl | hmAlt).Registered); // no key: accepted, never fires
    EXPECT_TRUE(HotKey.AddEntry(0, hmCtrl | hmAlt).Registered);
    EXPECT_EQ(Press("ctrl+alt+k"), std::vector<int>{0});
    HotKey.DeleteEntry(0); // the refused copy now gets it, under its new index
    EXPECT_TRUE(HotKey.Entry(0).Registered);
    // The copy stood at index 1 and moved down to 0 when the entry before it went.
    EXPECT_EQ(Press("ctrl+alt+k"), std::vector<int>{0});
}

TEST_F(X11HotKeys, AfterClearEntriesThePressReachesTheFocusedWindow) {
    TKeyRecorder recorder;
    ASSERT_NO_FATAL_FAILURE(recorder.Focus());
    ASSERT_TRUE(HotKey.AddEntry(KeyK, hmCtrl | hmAlt).Registered);
    EXPECT_EQ(Press("ctrl+alt+k"), std::vector<int>{0});
    // Counts K alone, since the presses of Ctrl and Alt reach the recorder as well.
    const auto pressesOfK = [&] {
        return std::count_if(recorder.Presses.begin(), recorder.Presses.end(),
                             [](const TKeyRecorder::TPress& p) { return p.Key == Qt::Key_K; });
    };
    EXPECT_EQ(pressesOfK(), 0);

    HotKey.ClearEntries();
    EXPECT_EQ(Press("ctrl+alt+k"), std::vector<int>{});
    ASSERT_EQ(pressesOfK(), 1);
    // xdotool presses the modifiers before the key, so the last press recorded is K with both of
    // them down.
    EXPECT_EQ(recorder.Presses.back().Modifiers, Qt::ControlModifier | Qt::AltModifier);
}

TEST_F(X11HotKeys, HeldKeyFiresOnce) {
    // First show that this server repeats a held key at all.
    TKeyRecorder recorder;
    ASSERT_NO_FATAL_FAILURE(recorder.Focus());
    ASSERT_TRUE(Xdotool({"keydown", "k", "sleep", "1.2", "keyup", "k"}));
    QTest::qWait(60);
    // Without a repeat seen here, a single firing below would prove nothing about held keys.
    ASSERT_TRUE(std::any_of(recorder.Presses.begin(), recorder.Presses.end(),
                            [](const TKeyRecorder::TPress& p) { return p.AutoRepeat; }))
        << recorder.Presses.size() << " presses";

    ASSERT_TRUE(HotKey.AddEntry(KeyK, hmCtrl | hmAlt).Registered);
    // This part does not go through Press, so it has to empty Fired itself.
    Fired.clear();
    ASSERT_TRUE(Xdotool({"keydown", "ctrl+alt+k", "sleep", "1.2", "keyup", "ctrl+alt+k"}));
    QTest::qWait(100);
    EXPECT_EQ(Fired, std::vector<int>{0});
    EXPECT_EQ(Press("ctrl+alt+k"), std::vector<int>{0}); // the next press still fires
}

TEST_F(X11HotKeys, KeepsFiringAcrossKeyboardMapChanges) {
    ASSERT_TRUE(HotKey.AddEntry(KeyY, hmCtrl | hmAlt).Registered);
    // The German layout swaps Y and Z, so the same combination moves to another physical key. The
    // keycode is kept to prove below that the move happened.
    const xcb_keycode_t usY = Client.Keycode(XKB_KEY_y);
    EXPECT_EQ(Press("ctrl+alt+y"), std::vector<int>{0});

    ASSERT_EQ(QProcess::execute("setxkbmap", {"de"}), 0);
    // Runs the event loop, so that the service can learn of the new map and move its grabs before
    // the next press.
    QTest::qWait(200);
    ASSERT_NE(Client.Keycode(XKB_KEY_y), usY) << "the layouts must put Y on different keys";
    EXPECT_EQ(Press("ctrl+alt+y"), std::vector<int>{0});

    // Also puts back the layout that the other tests expect.
    ASSERT_EQ(QProcess::execute("setxkbmap", {"us"}), 0);
    QTest::qWait(200);
    ASSERT_EQ(Client.Keycode(XKB_KEY_y), usY);
    EXPECT_EQ(Press("ctrl+alt+y"), std::vector<int>{0});
}

TEST_F(X11HotKeys, HotKeysOfADefinitionFileFireWithTheirCommandIndex) {
    const auto file = std::filesystem::path(std::getenv("XDG_RUNTIME_DIR")) / "activation.def";
    // The temporary stream closes at the end of this statement, so the whole file is on disk
    // before it is read.
    std::ofstream(file, std::ios::binary) << EncodeDefinitionFile({
        {"Editor", "Display Quorvane Editor", "", "Ctrl+Alt+E", "Yes"},
        {"Off", "Execute Program", "xterm", "Ctrl+Alt+J", "No"},
        {"Terminal", "Execute Program", "xterm", "Ctrl+Shift+F5", "Yes"},
        {"Trash", "Empty Recycle Bin", "", "Win+Num +", "Yes"},
    });
    TCommandList commands;
    TTrayMenu menu;
    TAtomicFileStore files;
    const auto result = ActivateDefinitions(file.string(), files, commands, HotKey, menu);
    ASSERT_EQ(result.Load.Status, TLoadStatus::Loaded);
    // The record marked No gets neither a command nor a hot key, so Terminal has index 1 and Trash
    // index 2 in both lists.
    ASSERT_EQ(commands.Count(), 3);
    ASSERT_EQ(HotKey.EntryCount(), 3);
    for (int i = 0; i < HotKey.EntryCount(); ++i)
        EXPECT_TRUE(HotKey.Entry(i).Registered) << i;

    SetLocks(false, true);
    EXPECT_EQ(Press("ctrl+alt+e"), std::vector<int>{0});
    EXPECT_EQ(Press("ctrl+shift+F5"), std::vector<int>{1});
    EXPECT_EQ(Press("super+KP_Add"), std::vector<int>{2});
    EXPECT_EQ(Press("ctrl+alt+j"), std::vector<int>{}); // inactive
    SetLocks(false, false);
    // The command text is a number, an equals sign and the program: Execute Program with xterm
    // gives 0=xterm, and Empty Recycle Bin, with no program, gives 6=.
    EXPECT_EQ(commands.Get(1), "0=xterm");
    EXPECT_EQ(commands.Get(2), "6=");
}

// Inside an update every grab goes out before any reply is read; the answers must still be
// those of one registration after the other.
TEST_F(X11HotKeys, AnUpdateRefusesWhatIsHeldElsewhereOrTwiceAndKeepsTheRest) {
    const xcb_keycode_t j = Client.Keycode(XKB_KEY_j);
    const std::uint16_t numLock = Client.ModifierOf(XKB_KEY_Num_Lock);
    const std::uint16_t ctrlAlt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
    ASSERT_TRUE(Client.Grab(j, ctrlAlt | numLock));
    {
        // The update lasts until the end of this block. The results may be read only after it has
        // closed.
        const TRegistrarUpdate update(HotKey);
        HotKey.AddEntry(KeyK, hmCtrl | hmAlt);
        HotKey.AddEntry(KeyJ, hmCtrl | hmAlt); // one lock variant held by the client
        HotKey.AddEntry(KeyK, hmCtrl | hmAlt); // wanted twice in the same change
        HotKey.AddEntry(0, hmCtrl | hmAlt);
        HotKey.AddEntry(0, hmCtrl | hmAlt);
        HotKey.AddEntry(KeyY, hmCtrl | hmAlt);
        // Even an entry that will succeed is not registered yet, since its answer comes with the
        // end of the update.
        EXPECT_FALSE(HotKey.Entry(0).Registered);
    }
    std::vector<bool> registered;
    for (int i = 0; i < HotKey.EntryCount(); ++i)
        registered.push_back(HotKey.Entry(i).Registered);
    // In order: K is granted, J is held by Client, the second K is a duplicate, the two entries
    // without a key are accepted, and Y is granted.
    EXPECT_EQ(registered, (std::vector<bool>{true, false, false, true, true, true}));

    // The refused entry gave back the lock variants it did get.
    TXClient third;
    for (std::uint16_t variant : {std::uint16_t(0), std::uint16_t(XCB_MOD_MASK_LOCK),
                                  std::uint16_t(XCB_MOD_MASK_LOCK | numLock)})
        EXPECT_TRUE(third.Grab(j, ctrlAlt | variant)) << "variant " << variant;
    EXPECT_EQ(Press("ctrl+alt+j"), std::vector<int>{});
    EXPECT_EQ(Press("ctrl+alt+k"), std::vector<int>{0});
    // Refused entries keep their places, so Y fires as 5 and not as the second key that got its
    // grab.
    EXPECT_EQ(Press("ctrl+alt+y"), std::vector<int>{5});
}

// A pass keeps the grabs that the file wants again, lets go of the others, and stops at damage
// with what it read before in force.
TEST_F(X11HotKeys, APassOverAnotherFileKeepsWhatItWantsAgainAndReleasesTheRest) {
    const auto file = std::filesystem::path(std::getenv("XDG_RUNTIME_DIR")) / "passes.def";
    TCommandList commands;
    TTrayMenu menu;
    TAtomicFileStore files;
    std::ofstream(file, std::ios::binary) << EncodeDefinitionFile({
        {"Editor", "Display Quorvane Editor", "", "Ctrl+Alt+E", "Yes"},
        {"Terminal", "Execute Program", "xterm", "Ctrl+Shift+F5", "Yes"},
        {"Kill", "Execute Program", "xkill", "Ctrl+Alt+K", "Yes"},
    });
    ASSERT_EQ(ActivateDefinitions(file.string(), files, commands, HotKey, menu).Load.Status,
              TLoadStatus::Loaded);
    EXPECT_EQ(Press("ctrl+alt+k"), std::vector<int>{2});

    const std::string whole = EncodeDefinitionFile({
        {"Terminal", "Execute Program", "xterm", "Ctrl+Shift+F5", "Yes"},
        {"Yank", "Execute Program", "xclip", "Ctrl+Alt+Y", "Yes"},
        {"Kill", "Execute Program", "xkill", "Ctrl+Alt+K", "Yes"},
    });
    // Cut inside the last record: its hot key text is lost.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << whole.substr(0, whole.size() - 4);
    // Damage is reported, yet the two records before the cut are put in force.
    ASSERT_EQ(ActivateDefinitions(file.string(), files, commands, HotKey, menu).Load.Status,
              TLoadStatus::Damaged);
    ASSERT_EQ(HotKey.EntryCount(), 2);
    EXPECT_TRUE(HotKey.Entry(0).Registered);
    EXPECT_TRUE(HotKey.Entry(1).Registered);
    // Terminal was entry 1 in the first file and is 0 in this one, so a grab that is kept must
    // report the new index.
    EXPECT_EQ(Press("ctrl+shift+F5"), std::vector<int>{0});
    EXPECT_EQ(Press("ctrl+alt+y"), std::vector<int>{1});
    // Kill stood in the first file, and in this one its record is the damaged one, so its old grab
    // must not live on.
    EXPECT_EQ(Press("ctrl+alt+k"), std::vector<int>{});
    EXPECT_EQ(Press("ctrl+alt+e"), std::vector<int>{});
    const std::uint16_t ctrlAlt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
    EXPECT_TRUE(Client.Grab(Client.Keycode(XKB_KEY_e), ctrlAlt)); // released, not just unused
    // A press that fires nothing could still be swallowed by a leftover grab; only another
    // client's successful grab shows that the combination is free.
    EXPECT_TRUE(Client.Grab(Client.Keycode(XKB_KEY_k), ctrlAlt));
    // The opposite check: Yank is in force, so its combination is refused to others.
    EXPECT_FALSE(Client.Grab(Client.Keycode(XKB_KEY_y), ctrlAlt));
}

TEST_F(X11HotKeys, EveryNamedKeyRegistersAndMapsBothWays) {
    for (const TKeyName& key : KeyNames) {
        // Each name must survive the round trip from virtual key to keysym and back, and its
        // registrar key code, a separate number, must register.
        const std::uint32_t keysym = KeysymOfVirtualKey(key.VirtualKey);
        EXPECT_NE(keysym, 0u) << key.Name;
        EXPECT_EQ(VirtualKeyOfKeysym(keysym), key.VirtualKey) << key.Name;
        EXPECT_TRUE(HotKey
                        .AddEntry(static_cast<std::uint8_t>(key.RegistrarKeyCode),
                                  hmCtrl | hmAlt | hmShift | hmWin)
                        .Registered)
            << key.Name;
    }
    // The index is Home's place in KeyNames, counted from 0. A key added before it in that table
    // changes the number expected here.
    EXPECT_EQ(Press("ctrl+alt+shift+super+Home"), std::vector<int>{9});
}

TEST(VirtualKeys, ModifiersAndCaseFolding) {
    struct TCase {
        int VirtualKey;
        std::uint32_t Keysym;
        int Back; // what the keysym maps back to
    };
    // The mapping is not one to one. 16 and 160 both give the left Shift, which maps back to 16,
    // and the right Control of 163 folds to 17, while the right Super key keeps its own 92. A code
    // without a keysym, such as 255, gives 0, and 0 maps back to 0.
    const TCase cases[] = {
        {16, XKB_KEY_Shift_L, 16},
        {160, XKB_KEY_Shift_L, 16},
        {161, XKB_KEY_Shift_R, 16},
        {17, XKB_KEY_Control_L, 17},
        {163, XKB_KEY_Control_R, 17},
        {18, XKB_KEY_Alt_L, 18},
        {165, XKB_KEY_Alt_R, 18},
        {91, XKB_KEY_Super_L, 91},
        {92, XKB_KEY_Super_R, 92},
        {20, XKB_KEY_Caps_Lock, 20},
        {144, XKB_KEY_Num_Lock, 144},
        {145, XKB_KEY_Scroll_Lock, 145},
        {93, XKB_KEY_Menu, 93},
        {44, XKB_KEY_Print, 44},
        {96, XKB_KEY_KP_0, 96},
        {111, XKB_KEY_KP_Divide, 111},
        {135, XKB_KEY_F24, 135},
        {65, XKB_KEY_a, 65},
        {0, 0, 0},
        {255, 0, 0},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(KeysymOfVirtualKey(c.VirtualKey), c.Keysym) << c.VirtualKey;
        EXPECT_EQ(VirtualKeyOfKeysym(c.Keysym), c.Back) << c.VirtualKey;
    }
    // More keysyms lead to a code than come out of it: 65 gives the small a, but both cases of the
    // letter map back to 65.
    EXPECT_EQ(VirtualKeyOfKeysym(XKB_KEY_A), 65);
    EXPECT_EQ(VirtualKeyOfKeysym(XKB_KEY_KP_Enter), 13);
    EXPECT_EQ(VirtualKeyOfKeysym(XKB_KEY_KP_Home), 36);
}

TEST(QtMessageWindows, PostedMessagesRunFromTheEventLoopAndDieWithTheirWindow) {
    // Outlives the windows, whose end still sends WM_DESTROY to a.
    std::vector<std::uint32_t> seen;
    TQtMessageWindows windows;
    const TWindowHandle a = windows.CreateWindow([&](TMessage& m) { seen.push_back(m.Msg); });
    const TWindowHandle b = windows.CreateWindow([&](TMessage& m) {
        // The added 1000 tells messages that b received from those of a in the shared list.
        seen.push_back(m.Msg + 1000);
        m.Result = 5;
    });
    EXPECT_TRUE(windows.PostMessage(a, 10, 0, 0));
    EXPECT_TRUE(windows.PostMessage(b, 11, 0, 0));
    EXPECT_EQ(windows.SendMessage(b, 12, 0, 0), 5);
    // SendMessage runs the handler at once, so 12 arrives as 1012 while the posted 10 and 11 still
    // wait.
    EXPECT_EQ(seen, std::vector<std::uint32_t>{1012});
    // Calls b's handler with WM_DESTROY straight away and drops the 11 still queued for it.
    windows.DestroyWindow(b);
    QCoreApplication::processEvents();
    // The end of b comes before the 10, which a gets only once the event loop runs; 1011 must not
    // appear.
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{1012, 1000 + WM_DESTROY, 10}));
    EXPECT_EQ(windows.RegisterWindowMessage("x"), 0xC000u);
    // Names are compared without regard to case, so the second call returns the number already
    // given out.
    EXPECT_EQ(windows.RegisterWindowMessage("X"), 0xC000u);
}

// Run without a display (QT_QPA_PLATFORM=offscreen).
TEST(NoX11, SaysSoOnceAndRefusesEveryRegistration) {
    TQtMessageWindows windows;
    // Capture starts before the service is built, so that a notice printed by its constructor is
    // counted too.
    testing::internal::CaptureStderr();
    TX11HotKeyService service(windows);
    TSysHotKey hotKey(windows, service);
    hotKey.SetActive(true);
    EXPECT_FALSE(hotKey.AddEntry(KeyK, hmCtrl).Registered);
    // With an X server an entry without a key is accepted; here even that one is refused.
    EXPECT_FALSE(hotKey.AddEntry(0, hmCtrl).Registered);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(service.Available());
    const std::string notice = "system-wide hot keys are unavailable";
    const auto first = errors.find(notice);
    EXPECT_NE(first, std::string::npos) << errors;
    // The search resumes one character past the first notice, so a second one anywhere in the
    // output fails the test.
    EXPECT_EQ(errors.find(notice, first + 1), std::string::npos) << errors;
}

} // namespace

int main(int argc, char** argv) {
    // Must exist before the tests run: the recorder is a widget, and the waits and posted messages
    // need Qt's event loop.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
