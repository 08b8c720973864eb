// SPDX-License-Identifier: GPL-3.0-or-later
// Keystroke playback on a real X server: typed into xterm running cat, read back from the file.
#include "journalplayerx11.h"
#include "keyboardx11.h"
#include "keyplayback.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Capitals, symbols, the brace escapes, Enter, and characters that no US or German key gives.
constexpr const char* MixedKeys =
    "Hello, World! {%}{+}{^}{~}{{}} x@y.z [a] \"q\" #$&*()_=<>?/\\|`;:' 123 "
    "\xC3\xA9 \xC3\xB7 \xE2\x82\xAC \xCE\xA9{ENTER}";
constexpr const char* MixedText = "Hello, World! %+^~{} x@y.z [a] \"q\" #$&*()_=<>?/\\|`;:' 123 "
                                  "\xC3\xA9 \xC3\xB7 \xE2\x82\xAC \xCE\xA9\n";

std::uint32_t TickCount() {
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

bool WaitFor(const std::function<bool()>& done, int timeoutMs = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

int RunProgram(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(10000))
        return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// Shift and Alt marks, and more characters that no US key gives than there are spare keycodes,
// each typed with Shift: typing cut short holds a modifier down or a keycode lent, most often
// while it waits for lent keycodes to come back with Shift already down.
std::string LongMixedKeys() {
    std::string keys;
    for (int i = 0; i < 2000; ++i) {
        // The 32 small Cyrillic letters, U+0430 to U+044F.
        const int letter = i % 32;
        const char cyrillic[] = {letter < 16 ? '\xD0' : '\xD1',
                                 static_cast<char>(letter < 16 ? 0xB0 + letter : 0x70 + letter),
                                 '\0'};
        keys += std::string("+a%b\xC3\xA9+") + cyrillic + "x~";
    }
    return keys;
}

template <typename T> using TReply = std::unique_ptr<T, decltype(&std::free)>;

// The keycodes the server holds down, read back from it.
std::vector<int> KeysDown(xcb_connection_t* connection) {
    const TReply<xcb_query_keymap_reply_t> reply{
        xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr), &std::free};
    std::vector<int> down;
    for (int keycode = 0; reply && keycode < 256; ++keycode)
        if (reply->keys[keycode / 8] & (1u << (keycode % 8)))
            down.push_back(keycode);
    return down;
}

// The first keysym of a keycode, from the server's own mapping.
xcb_keysym_t KeysymOf(xcb_connection_t* connection, xcb_keycode_t keycode) {
    const TReply<xcb_get_keyboard_mapping_reply_t> reply{
        xcb_get_keyboard_mapping_reply(connection, xcb_get_keyboard_mapping(connection, keycode, 1),
                                       nullptr),
        &std::free};
    return reply && reply->keysyms_per_keycode > 0
               ? xcb_get_keyboard_mapping_keysyms(reply.get())[0]
               : 0;
}

void MapKeycode(xcb_connection_t* connection, xcb_keycode_t keycode, xcb_keysym_t sym) {
    const xcb_keysym_t syms[2] = {sym, sym};
    xcb_change_keyboard_mapping(connection, 1, keycode, 2, syms);
    xcb_flush(connection);
}

class X11Playback : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Scratch = std::make_unique<QTemporaryDir>();
        const QString ready = Scratch->filePath("ready");
        Typed = Scratch->filePath("typed");
        Reader = std::make_unique<QProcess>();
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("LC_ALL", "C.UTF-8");
        Reader->setProcessEnvironment(environment);
        Reader->start("xterm", {"-u8", "-e", "sh", "-c",
                                QString("touch '%1'; exec cat > '%2'").arg(ready, Typed)});
        ASSERT_TRUE(WaitFor([&] { return QFile::exists(ready); }, 10000)) << "xterm did not start";
        ASSERT_EQ(RunProgram("xdotool", {"search", "--sync", "--onlyvisible", "--class", "xterm",
                                         "windowfocus", "--sync"}),
                  0);

        std::string error;
        Keyboard = TKeyboardX11::Open(error);
        ASSERT_TRUE(Keyboard) << error;
        Player = std::make_unique<TJournalPlayerX11>(*Keyboard);
        SetPlaybackServices({Keyboard.get(), Player.get(), TickCount});
    }

    static void TearDownTestSuite() {
        SetPlaybackServices({});
        Player.reset();
        Keyboard.reset();
        Reader->kill();
        Reader->waitForFinished();
        Reader.reset();
        Scratch.reset();
    }

    static QByteArray ReadTyped() {
        QFile file(Typed);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // What reached the file, one line, after the bytes already there.
    static std::string TypedLine(const std::function<void()>& type) {
        const auto offset = ReadTyped().size();
        type();
        QByteArray text;
        WaitFor([&] {
            text = ReadTyped().mid(offset);
            return text.endsWith('\n');
        });
        return text.toStdString();
    }

    // Once the file has stopped growing: what a cut-short run typed has all arrived, and the
    // line it left open is closed.
    static void WaitUntilTypingSettles() {
        qint64 size = -1;
        QElapsedTimer unchanged;
        unchanged.start();
        WaitFor([&] {
            if (const qint64 now = ReadTyped().size(); now != size) {
                size = now;
                unchanged.restart();
            }
            return unchanged.elapsed() > 300;
        });
        Type("~");
    }

    static std::string Type(const std::string& keys) {
        return TypedLine([&] {
            ASSERT_EQ(PlayKeyString(keys), PlayStarted);
            ASSERT_TRUE(WaitFor([] { return Player->IsIdle(); }, 10000));
        });
    }

    static inline std::unique_ptr<QTemporaryDir> Scratch;
    static inline QString Typed;
    static inline std::unique_ptr<QProcess> Reader;
    static inline std::unique_ptr<TKeyboardX11> Keyboard;
    static inline std::unique_ptr<TJournalPlayerX11> Player;
};

TEST_F(X11Playback, TypesTextExactlyAndGivesLentKeycodesBack) {
    const auto spare = Keyboard->SpareKeycodes();
    EXPECT_EQ(Type(MixedKeys), MixedText);
    EXPECT_EQ(Type("abx{BS}c~"), "abc\n");
    EXPECT_TRUE(WaitFor([&] { return Keyboard->SpareKeycodes() == spare; }));
}

// A character of the layout is typed with its own key, never with a lent keycode, even where a
// key no virtual key reaches (the keypad's parentheses) gives it unshifted.
TEST_F(X11Playback, EveryAsciiCharacterHasAKeyOfTheLayout) {
    std::string lacking;
    for (char32_t c = U' '; c <= U'~'; ++c)
        if (Keyboard->VkKeyScan(c) == -1)
            lacking += static_cast<char>(c);
    EXPECT_EQ(lacking, "");
}

TEST_F(X11Playback, CapsLockChangesNothing) {
    ASSERT_EQ(RunProgram("xdotool", {"key", "Caps_Lock"}), 0);
    ASSERT_TRUE(WaitFor([] { return Keyboard->IsCapsLockOn(); }));
    const std::string typed = Type("Hello Zy \xC3\xA9\xC3\x89{ENTER}");
    ASSERT_EQ(RunProgram("xdotool", {"key", "Caps_Lock"}), 0);
    EXPECT_EQ(typed, "Hello Zy \xC3\xA9\xC3\x89\n");
    EXPECT_TRUE(WaitFor([] { return !Keyboard->IsCapsLockOn(); }));
}

TEST_F(X11Playback, HeldCtrlDoesNotLeakIntoTypedText) {
    ASSERT_EQ(RunProgram("xdotool", {"keydown", "ctrl"}), 0);
    ASSERT_TRUE(Keyboard->IsKeyDown(17));
    QTimer::singleShot(300, [] { QProcess::execute("xdotool", {"keyup", "ctrl"}); });
    EXPECT_EQ(Type("ta~"), "ta\n");
    EXPECT_FALSE(Keyboard->IsKeyDown(17));
}

TEST_F(X11Playback, GermanLayoutTypesTheSameText) {
    const std::uint32_t usZ = Keyboard->MapVirtualKey('Z');
    ASSERT_EQ(RunProgram("setxkbmap", {"de"}), 0);
    // The keymap is read again once its change has been announced.
    ASSERT_TRUE(WaitFor([&] { return Keyboard->MapVirtualKey('Z') != usZ; }));
    const std::string typed = Type(MixedKeys);
    ASSERT_EQ(RunProgram("setxkbmap", {"us"}), 0);
    EXPECT_EQ(typed, MixedText);
    EXPECT_TRUE(WaitFor([&] { return Keyboard->MapVirtualKey('Z') == usZ; }));
}

TEST_F(X11Playback, ABusyMainThreadBetweenTurnsMakesNoKeyRepeat) {
    // 127 letters, then "T": Shift, t down, t up fall on events 254, 255 and 256, across the
    // first turn's end. Once Shift is seen down the main thread stays away for longer than the
    // server's auto-repeat delay.
    const std::string letters(127, 'a');
    bool slept = false;
    QTimer busy;
    QObject::connect(&busy, &QTimer::timeout, [&] {
        if (!slept && Keyboard->IsKeyDown(16)) {
            slept = true;
            QThread::msleep(1000);
        }
    });
    const std::string typed = TypedLine([&] {
        ASSERT_EQ(PlayKeyString(letters + "The end~"), PlayStarted);
        busy.start(0);
        ASSERT_TRUE(WaitFor([] { return Player->IsIdle(); }, 10000));
    });
    EXPECT_TRUE(slept);
    EXPECT_EQ(typed, letters + "The end\n");
}

TEST_F(X11Playback, TypeCommandTypesAndExitsWithTheResultCode) {
    int exitCode = -1;
    EXPECT_EQ(TypedLine([&] {
                  exitCode = RunProgram(QUORVANE_BINARY, {"--type", "cli {%}~"});
              }),
              "cli %\n");
    EXPECT_EQ(exitCode, 0);
    // A bad token types nothing at all: the next line holds only what follows.
    EXPECT_EQ(RunProgram(QUORVANE_BINARY, {"--type", "lost{FOO}~"}), 2);
    EXPECT_EQ(Type("next~"), "next\n");
}

TEST_F(X11Playback, DryRunPrintsTheEventsWithoutADisplay) {
    QProcess process;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    process.setProcessEnvironment(environment);
    process.start(QUORVANE_BINARY, {"--type", "--dry-run", "%f"});
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(process.readAllStandardOutput().toStdString(),
              "WM_SYSKEYDOWN 18\nWM_SYSKEYDOWN 70\nWM_SYSKEYUP 70\nWM_SYSKEYUP 18\nresult 0\n");

    process.start(QUORVANE_BINARY, {"--type", "--dry-run", "{ABCDEFGHIJKLM}"});
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 2);
    EXPECT_EQ(process.readAllStandardOutput().toStdString(), "result 2\n");
}

TEST_F(X11Playback, TypingCutShortBySignalLeavesNoKeyDownAndNoKeycodeLent) {
    const auto spare = Keyboard->SpareKeycodes();
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        const auto offset = ReadTyped().size();
        QProcess typing;
        typing.start(QUORVANE_BINARY, {"--type", QString::fromStdString(LongMixedKeys())});
        ASSERT_TRUE(WaitFor([&] { return ReadTyped().size() > offset + 100; }, 10000));
        ASSERT_EQ(kill(static_cast<pid_t>(typing.processId()), signal), 0);
        ASSERT_TRUE(typing.waitForFinished(5000));
        // It ends as the signal would have ended it, only later.
        EXPECT_EQ(typing.exitStatus(), QProcess::CrashExit);
        WaitUntilTypingSettles();
        EXPECT_LT(ReadTyped().size() - offset, 2000 * 9) << "typing was not cut short";
        EXPECT_EQ(KeysDown(Keyboard->Connection()), std::vector<int>{});
        EXPECT_TRUE(WaitFor([&] { return Keyboard->SpareKeycodes() == spare; }));
    }
    EXPECT_EQ(Type("next~"), "next\n");
}

TEST_F(X11Playback, ModifierHeldPastTheWaitTypesNothingAndFails) {
    const auto offset = ReadTyped().size();
    ASSERT_EQ(RunProgram("xdotool", {"keydown", "shift"}), 0);
    QProcess typing;
    typing.start(QUORVANE_BINARY, {"--type", "abc{LEFT}x~"});
    const bool finished = typing.waitForFinished(15000);
    ASSERT_EQ(RunProgram("xdotool", {"keyup", "shift"}), 0);
    ASSERT_TRUE(finished);
    EXPECT_EQ(typing.exitCode(), 1);
    EXPECT_TRUE(typing.readAllStandardError().contains("still held down after 5 s"));
    EXPECT_EQ(Type("next~"), "next\n");
    EXPECT_EQ(ReadTyped().mid(offset), "next\n");
}

TEST_F(X11Playback, KeycodesLentByAKilledRunAreGivenBackAtTheNextStart) {
    xcb_connection_t* connection = Keyboard->Connection();
    const auto spare = Keyboard->SpareKeycodes();
    ASSERT_GT(spare.size(), 4u);
    // The user's own mapping of a spare keycode, made before: never taken for a loan.
    const xcb_keycode_t users = spare.back();
    MapKeycode(connection, users, 0x20ac); // EuroSign
    ASSERT_TRUE(WaitFor([&] { return Keyboard->SpareKeycodes().size() == spare.size() - 1; }));

    QProcess typing;
    typing.start(QUORVANE_BINARY, {"--type", QString::fromStdString(LongMixedKeys())});
    ASSERT_TRUE(
        WaitFor([&] { return Keyboard->SpareKeycodes().size() < spare.size() - 1; }, 10000));
    typing.kill();
    ASSERT_TRUE(typing.waitForFinished(5000));
    // SIGKILL leaves keys down as well; those are the user's to release, not the next run's.
    for (const int keycode : KeysDown(connection))
        xcb_test_fake_input(connection, XCB_KEY_RELEASE, static_cast<xcb_keycode_t>(keycode),
                            XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(connection);
    WaitUntilTypingSettles();
    std::vector<xcb_keycode_t> lent;
    for (const auto keycode : spare)
        if (keycode != users && KeysymOf(connection, keycode) != 0)
            lent.push_back(keycode);
    ASSERT_FALSE(lent.empty()) << "the killed run left nothing lent";
    // One of them the user maps anew after the run has died: that is the user's now.
    const xcb_keycode_t remapped = lent.front();
    MapKeycode(connection, remapped, 0xa5); // yen

    EXPECT_EQ(RunProgram(QUORVANE_BINARY, {"--type", "{SCROLL}{SCROLL}"}), 0);
    for (const auto keycode : lent)
        EXPECT_EQ(KeysymOf(connection, keycode), keycode == remapped ? 0xa5u : 0u) << int{keycode};
    EXPECT_EQ(KeysymOf(connection, users), 0x20acu);

    MapKeycode(connection, users, 0);
    MapKeycode(connection, remapped, 0);
    EXPECT_TRUE(WaitFor([&] { return Keyboard->SpareKeycodes() == spare; }));
}

TEST_F(X11Playback, ARunStartedMeanwhileLeavesTheLoansOfALiveRunAlone) {
    xcb_connection_t* connection = Keyboard->Connection();
    const auto spare = Keyboard->SpareKeycodes();
    const std::string typed = TypedLine([&] {
        ASSERT_EQ(PlayKeyString("\xC3\xA9\xE2\x82\xAC\xCE\xA9~"), PlayStarted);
        ASSERT_TRUE(WaitFor([&] { return Keyboard->SpareKeycodes().size() < spare.size(); }));
        // This process waits for the other run, so its loans are still out meanwhile.
        EXPECT_EQ(RunProgram(QUORVANE_BINARY, {"--type", "{SCROLL}{SCROLL}"}), 0);
        const auto stillSpare = Keyboard->SpareKeycodes();
        for (const auto keycode : spare)
            if (std::find(stillSpare.begin(), stillSpare.end(), keycode) == stillSpare.end()) {
                EXPECT_NE(KeysymOf(connection, keycode), 0u) << int{keycode};
            }
        ASSERT_TRUE(WaitFor([] { return Player->IsIdle(); }, 10000));
    });
    EXPECT_EQ(typed, "\xC3\xA9\xE2\x82\xAC\xCE\xA9\n");
    EXPECT_TRUE(WaitFor([&] { return Keyboard->SpareKeycodes() == spare; }));
}

TEST_F(X11Playback, KeyboardConnectionClosedMidTypingStillLeavesNothingBehind) {
    const auto spare = Keyboard->SpareKeycodes();
    std::string error;
    auto keyboard = TKeyboardX11::Open(error);
    ASSERT_TRUE(keyboard) << error;
    auto player = std::make_unique<TJournalPlayerX11>(*keyboard);
    std::vector<std::string> cancelled;
    SetPlaybackServices({keyboard.get(), player.get(), TickCount},
                        {[&](const std::string& reason) { cancelled.push_back(reason); }, nullptr});
    // A window of the player's connection, so another client can have the server close it.
    xcb_connection_t* doomed = keyboard->Connection();
    const xcb_window_t window = xcb_generate_id(doomed);
    xcb_create_window(doomed, XCB_COPY_FROM_PARENT, window,
                      xcb_setup_roots_iterator(xcb_get_setup(doomed)).data->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_flush(doomed);

    ASSERT_EQ(PlayKeyString(LongMixedKeys()), PlayStarted);
    ASSERT_TRUE(WaitFor([&] { return Keyboard->SpareKeycodes().size() < spare.size(); }));
    xcb_kill_client(Keyboard->Connection(), window);
    xcb_flush(Keyboard->Connection());
    EXPECT_TRUE(WaitFor([&] { return player->IsIdle(); }));
    EXPECT_EQ(cancelled, std::vector<std::string>{"the connection to the X server was closed"});
    EXPECT_NE(xcb_connection_has_error(doomed), 0);
    EXPECT_EQ(KeysDown(Keyboard->Connection()), std::vector<int>{});
    EXPECT_TRUE(WaitFor([&] { return Keyboard->SpareKeycodes() == spare; }));

    SetPlaybackServices({Keyboard.get(), Player.get(), TickCount});
    player.reset();
    keyboard.reset();
    WaitUntilTypingSettles();
    EXPECT_EQ(Type("next~"), "next\n");
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
