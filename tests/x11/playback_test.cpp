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

#include <chrono>
#include <functional>
#include <memory>
#include <string>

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

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
