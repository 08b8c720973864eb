// SPDX-License-Identifier: GPL-3.0-or-later
// The program under load and faults on a real X server: a private-message storm during a
// playback, keyboard map changes, many starts at once, and a hot key storm. Runs under
// with-xserver --wm --tray; each test prints its figures.
#include "testtools.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <ostream>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

// Printable and keymap-only, so the typed bytes can be compared exactly.
QByteArray LongText() {
    QByteArray text;
    for (int i = 0; i < 12; ++i)
        text += "The quick brown fox " + QByteArray::number(i) + " jumps, over: the lazy dog. ";
    return text;
}

// Keys pressed through XTest from a connection of this process, far faster than xdotool. Keys
// still down when it goes are released: the server keeps them down after a client has gone.
class TXTestKeys {
public:
    TXTestKeys() : FConnection(xcb_connect(nullptr, nullptr)) {
        const xcb_query_extension_reply_t* xtest =
            xcb_connection_has_error(FConnection)
                ? nullptr
                : xcb_get_extension_data(FConnection, &xcb_test_id);
        if (!xtest || !xtest->present)
            return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(FConnection)).data;
        FWindow = xcb_generate_id(FConnection);
        const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(FConnection, XCB_COPY_FROM_PARENT, FWindow, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                          &events);
        FSymbols.reset(xcb_key_symbols_alloc(FConnection));
    }
    ~TXTestKeys() {
        while (!FDown.empty())
            Key(FDown.back(), false);
        if (Usable())
            ServerTime();
        xcb_disconnect(FConnection);
    }
    TXTestKeys(const TXTestKeys&) = delete;
    TXTestKeys& operator=(const TXTestKeys&) = delete;

    bool Usable() const { return FSymbols != nullptr; }

    // 0 when no key has the keysym.
    xcb_keycode_t Keycode(xcb_keysym_t keysym) const {
        const std::unique_ptr<xcb_keycode_t, decltype(&std::free)> codes(
            xcb_key_symbols_get_keycode(FSymbols.get(), keysym), &std::free);
        return codes ? codes.get()[0] : 0;
    }

    // Queued; ServerTime sends it.
    void Key(xcb_keycode_t keycode, bool press) {
        xcb_test_fake_input(FConnection, press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode,
                            XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        if (press)
            FDown.push_back(keycode);
        else
            FDown.erase(std::remove(FDown.begin(), FDown.end(), keycode), FDown.end());
    }

    // The server's clock once it has handled all that was sent before: the time of an empty
    // append to a property of our window. 0 when the connection is broken.
    std::uint32_t ServerTime() {
        xcb_change_property(FConnection, XCB_PROP_MODE_APPEND, FWindow, XCB_ATOM_WM_NAME,
                            XCB_ATOM_STRING, 8, 0, nullptr);
        xcb_flush(FConnection);
        while (xcb_generic_event_t* event = xcb_wait_for_event(FConnection)) {
            const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> owned(event,
                                                                                   &std::free);
            if ((event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY)
                return reinterpret_cast<const xcb_property_notify_event_t*>(event)->time;
        }
        return 0;
    }

    // Count presses of the keys in turn, each released at once. The program takes a press
    // with the same time as that key's last release for the server's auto-repeat, so a round
    // of the keys begins only once the server's clock has moved past the last one.
    void PressInTurn(const std::vector<xcb_keycode_t>& keys, int count) {
        for (int sent = 0; sent < count;) {
            for (auto key = keys.begin(); key != keys.end() && sent < count; ++key, ++sent) {
                Key(*key, true);
                Key(*key, false);
            }
            const std::uint32_t released = ServerTime();
            while (released != 0 && ServerTime() == released)
                QThread::usleep(100);
        }
    }

private:
    xcb_connection_t* FConnection;
    xcb_window_t FWindow = 0;
    std::unique_ptr<xcb_key_symbols_t, decltype(&xcb_key_symbols_free)> FSymbols{
        nullptr, &xcb_key_symbols_free};
    std::vector<xcb_keycode_t> FDown;
};

// Shift and Alt marks, and more characters that no US key gives than there are spare keycodes,
// each typed with Shift: typing cut short holds a modifier down or a keycode lent, most often
// while it waits for lent keycodes to come back with Shift already down.
QByteArray LongMixedKeys() {
    QByteArray keys;
    for (int i = 0; i < 2000; ++i) {
        // The 32 small Cyrillic letters, U+0430 to U+044F.
        const int letter = i % 32;
        const char cyrillic[] = {letter < 16 ? '\xD0' : '\xD1',
                                 static_cast<char>(letter < 16 ? 0xB0 + letter : 0x70 + letter),
                                 '\0'};
        keys += QByteArray("+a%b\xC3\xA9+") + cyrillic + "x~";
    }
    return keys;
}

// What the X server says of its keyboard: the keycodes held down, and those with no symbol.
struct TKeyboardState {
    std::vector<int> Down;
    std::vector<int> Blank;
    bool operator==(const TKeyboardState&) const = default;
};

void PrintTo(const TKeyboardState& state, std::ostream* out) {
    *out << "down:";
    for (const int keycode : state.Down)
        *out << ' ' << keycode;
    *out << "; without a symbol:";
    for (const int keycode : state.Blank)
        *out << ' ' << keycode;
}

TKeyboardState ReadKeyboardState() {
    TKeyboardState state;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return state;
    }
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const auto count = static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1);
    const std::unique_ptr<xcb_query_keymap_reply_t, decltype(&std::free)> keys(
        xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr), &std::free);
    const std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> mapping(
        xcb_get_keyboard_mapping_reply(
            connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, count), nullptr),
        &std::free);
    for (int keycode = 0; keys && keycode < 256; ++keycode)
        if (keys->keys[keycode / 8] & (1u << (keycode % 8)))
            state.Down.push_back(keycode);
    if (mapping) {
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping.get());
        for (int i = 0; i < count; ++i)
            if (syms[i * mapping->keysyms_per_keycode] == XCB_NO_SYMBOL)
                state.Blank.push_back(setup->min_keycode + i);
    }
    xcb_disconnect(connection);
    return state;
}

// The resident memory of a process in kB, from /proc; -1 when it cannot be read.
qint64 ResidentKb(qint64 pid) {
    QFile status(QString("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

class X11Faults : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(TTrayHost::Panel().isEmpty()) << "no tray host";
        ASSERT_TRUE(Dir.isValid());
        Bytes = Dir.filePath("bytes");
        const QString script = Dir.filePath("append");
        QFile append(script);
        ASSERT_TRUE(append.open(QIODevice::WriteOnly));
        append.write("#!/bin/sh\nprintf x >> '" + Bytes.toUtf8() + "'\n");
        append.close();
        ASSERT_TRUE(append.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QByteArray entries = "Append\tExecute Program\t" + script.toUtf8() + "\tCtrl+Alt+K\tYes\n" +
                             "Text\tExecute Program\t" + LongText() + "~\tCtrl+Alt+J\tYes\n";
        for (const char* key : {"Ctrl+Alt+L", "Ctrl+Alt+M", "Ctrl+Alt+N"})
            entries += "Append\tExecute Program\t" + script.toUtf8() + "\t" + key + "\tYes\n";
        for (const auto& [name, key] : Marks)
            entries += QByteArray(name) + "\tExecute Program\ttouch " +
                       Dir.filePath(name).toUtf8() + "\t" + key + "\tYes\n";
        entries += "Long text\tExecute Program\t" + LongMixedKeys() + "\tCtrl+Alt+G\tYes\n";
        Binary = ProgramCopy(QUORVANE_BINARY, Dir.path(), entries);
        ASSERT_FALSE(Binary.isEmpty());
    }

    void TearDown() override { EXPECT_TRUE(EndProgram(Program.get())); }

    void Start() {
        Program = std::make_unique<QProcess>();
        Program->start(Binary, {});
        ASSERT_TRUE(Program->waitForStarted());
        ASSERT_TRUE(WaitFor([] { return InstanceAnswers() && TTrayHost::IconDocked(); }, 20000))
            << Program->readAllStandardError().toStdString();
    }

    static qint64 FileSize(const QString& path) { return QFileInfo(path).size(); }

    // The size of the byte file once it has stopped growing: it held expected bytes for a
    // moment, so that an extra command run would show, or it grew no more for a while.
    qint64 Drained(qint64 expected, int timeoutMs) {
        qint64 size = -1;
        QElapsedTimer unchanged;
        WaitFor(
            [&] {
                if (const qint64 now = FileSize(Bytes); now != size) {
                    size = now;
                    unchanged.start();
                }
                return unchanged.elapsed() >= (size >= expected ? 500 : 10000);
            },
            timeoutMs);
        return FileSize(Bytes);
    }

    // The command of the "Long text" entry, the last of the file.
    static constexpr int LongTextCommand = 8;

    static constexpr std::pair<const char*, const char*> Marks[] = {
        {"markY", "Ctrl+Alt+Y"}, {"markZ", "Ctrl+Shift+Z"}, {"markQ", "Alt+Shift+Q"}};

    QTemporaryDir Dir;
    QString Binary;
    QString Bytes;
    std::unique_ptr<QProcess> Program;
};

TEST_F(X11Faults, MessageStormDuringAPlaybackIsAnsweredAndLeavesItWhole) {
    Start();
    const QString typed = Dir.filePath("typed");
    QProcess xterm;
    xterm.start("xterm", {"-class", "QuorvaneFaultTarget", "-e", "sh", "-c", "cat > " + typed});
    ASSERT_TRUE(xterm.waitForStarted());
    QString window;
    ASSERT_TRUE(WaitFor(
        [&] {
            window =
                RunTool("xdotool", {"search", "--onlyvisible", "--class", "QuorvaneFaultTarget"})
                    .Output.trimmed();
            return !window.isEmpty() && QFile::exists(typed);
        },
        20000));
    ASSERT_TRUE(Xdotool({"windowactivate", "--sync", window}) ||
                Xdotool({"windowfocus", "--sync", window}));

    auto bus = QDBusConnection::sessionBus();
    const auto call = [&](uint msg, uint wParam, int lParam) {
        auto message = QDBusMessage::createMethodCall(InstanceName, "/TfrmHotkeyEdit", InstanceName,
                                                      "SendMessage");
        message << msg << wParam << lParam;
        return bus.asyncCall(message, 60000);
    };
    struct TSent {
        QDBusPendingCall Call;
        int Expected;
    };
    std::vector<TSent> sent;
    QElapsedTimer timer;
    timer.start();
    sent.push_back({call(0x0BD2, 3026, 1), 0}); // the playback of the long text
    constexpr int Messages = 10000;
    const uint shapes[][2] = {{0x0BD2, 3026}, {0x0BD2, 0}, {0x0BD2, 3025}, {0x0BD1, 3026},
                              {0x0BD1, 0},    {7, 7},      {0, 0},         {0xFFFFFFFF, 3026}};
    for (int i = 1; i < Messages; ++i) {
        const auto& shape = shapes[i % std::size(shapes)];
        // The play message only with an index outside the list: it must answer -1.
        const int lParam = (i % 3 == 0) ? -i : 1000 + i;
        sent.push_back({call(shape[0], shape[1], lParam), -1});
    }
    int answered = 0, wrong = 0;
    for (auto& [pending, expected] : sent) {
        pending.waitForFinished();
        QDBusPendingReply<int> reply = pending;
        if (reply.isValid()) {
            ++answered;
            wrong += reply.value() != expected;
        }
    }
    const qint64 answeredMs = timer.elapsed();
    const QByteArray expectedText = LongText() + "\n";
    QFile file(typed);
    const bool complete = WaitFor([&] { return file.size() >= expectedText.size(); }, 60000);
    const qint64 typedMs = timer.elapsed();
    std::printf("message storm: %d messages answered %d (%d wrong answers) in %lld ms; playback "
                "of %lld characters complete after %lld ms\n",
                Messages, answered, wrong, answeredMs, static_cast<long long>(expectedText.size()),
                typedMs);
    EXPECT_EQ(answered, Messages);
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(complete) << file.size();
    QThread::msleep(300);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), expectedText);
    EXPECT_TRUE(VisibleEditor().isEmpty()) << "a message showed a window";
    EXPECT_EQ(Program->state(), QProcess::Running);
    EXPECT_TRUE(InstanceAnswers());
    xterm.terminate();
    xterm.waitForFinished();
}

TEST_F(X11Faults, EveryHotKeyFiresAfterKeyboardMapChanges) {
    Start();
    QElapsedTimer timer;
    timer.start();
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(RunTool("setxkbmap", {"de"}).Status, 0);
        QThread::msleep(100);
        ASSERT_EQ(RunTool("setxkbmap", {"us"}).Status, 0);
        QThread::msleep(100);
    }
    std::printf("keyboard map: 3 changes to de and back in %lld ms\n", timer.elapsed());
    ASSERT_TRUE(InstanceAnswers());
    for (const auto& [name, key] : Marks) {
        const QString combination = QString(key).toLower().replace("win", "super");
        ASSERT_TRUE(Xdotool({"key", combination})) << key;
        EXPECT_TRUE(WaitFor([&] { return QFile::exists(Dir.filePath(name)); })) << key;
    }
    ASSERT_TRUE(Xdotool({"key", "ctrl+alt+k"}));
    EXPECT_EQ(Drained(1, 10000), 1);
}

TEST_F(X11Faults, OfTwentyStartedAtOnceExactlyOneKeepsRunning) {
    constexpr int Starts = 20;
    std::vector<std::unique_ptr<QProcess>> programs;
    std::vector<qint64> endedMs(Starts, -1);
    QElapsedTimer timer;
    for (int i = 0; i < Starts; ++i)
        programs.push_back(std::make_unique<QProcess>());
    timer.start();
    for (auto& program : programs)
        program->start(Binary, {});
    for (auto& program : programs)
        ASSERT_TRUE(program->waitForStarted());
    const auto running = [&] {
        int count = 0;
        for (int i = 0; i < Starts; ++i) {
            if (programs[i]->state() != QProcess::NotRunning)
                ++count;
            else if (endedMs[i] < 0)
                endedMs[i] = timer.elapsed();
        }
        return count;
    };
    EXPECT_TRUE(WaitFor([&] { return running() == 1; }, 30000)) << running() << " running";
    QThread::msleep(1000);
    EXPECT_EQ(running(), 1);
    // The others may end before the one that runs has finished starting.
    EXPECT_TRUE(WaitFor(InstanceAnswers, 20000));
    QString times;
    for (int i = 0; i < Starts; ++i) {
        if (programs[i]->state() == QProcess::NotRunning) {
            EXPECT_EQ(programs[i]->exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(programs[i]->exitCode(), 0);
            times += QString(" %1").arg(endedMs[i]);
        } else {
            Program = std::move(programs[i]);
        }
    }
    std::printf("start storm: %d started, one kept running; the others ended after (ms):%s\n",
                Starts, qPrintable(times));
}

TEST_F(X11Faults, ADefinitionFileThatWouldBlockOrNeverEndHangsNothing) {
    const QString file = Dir.filePath("quorvane.def");
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_EQ(::mkfifo(file.toLocal8Bit().constData(), 0600), 0);
    Start(); // the program answers with the FIFO in place of its entries
    const TRun fifo = RunTool(Binary, {"--list"}, 10000);
    EXPECT_EQ(fifo.Status, 1);
    EXPECT_TRUE(fifo.Errors.contains("not a regular file")) << fifo.Errors.toStdString();

    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QFile::link("/dev/zero", file));
    const TRun zero = RunTool(Binary, {"--list"}, 10000);
    EXPECT_EQ(zero.Status, 1);
    EXPECT_TRUE(zero.Errors.contains("not a regular file")) << zero.Errors.toStdString();
}

TEST_F(X11Faults, HotKeyStormRunsEveryPressOnceInBoundedMemory) {
    Start();
    TXTestKeys keys;
    ASSERT_TRUE(keys.Usable()) << "no XTest";
    const xcb_keycode_t control = keys.Keycode(XKB_KEY_Control_L);
    const xcb_keycode_t alt = keys.Keycode(XKB_KEY_Alt_L);
    std::vector<xcb_keycode_t> bound;
    for (xcb_keysym_t keysym : {XKB_KEY_k, XKB_KEY_l, XKB_KEY_m, XKB_KEY_n})
        bound.push_back(keys.Keycode(keysym));
    ASSERT_TRUE(control && alt && std::count(bound.begin(), bound.end(), 0) == 0);
    const qint64 pid = Program->processId();
    constexpr int Presses = 10000, Burst = 1000, Ahead = 8;

    QElapsedTimer timer;
    timer.start();
    keys.Key(control, true);
    keys.Key(alt, true);
    // A burst as fast as XTest sends it, and a message right behind it.
    keys.PressInTurn(bound, Burst);
    auto message = QDBusMessage::createMethodCall(InstanceName, "/TfrmHotkeyEdit", InstanceName,
                                                  "SendMessage");
    message << 0u << 0u << 0;
    QDBusPendingCallWatcher behind(QDBusConnection::sessionBus().asyncCall(message, 120000));
    const qint64 askedMs = timer.elapsed();
    qint64 answeredMs = -1;
    QObject::connect(&behind, &QDBusPendingCallWatcher::finished,
                     [&] { answeredMs = timer.elapsed() - askedMs; });
    ASSERT_EQ(Drained(Burst, 120000), Burst);
    EXPECT_TRUE(WaitFor([&] { return answeredMs >= 0; }));
    EXPECT_EQ(QDBusPendingReply<int>(behind).value(), -1);
    const qint64 burstMs = timer.elapsed();
    const qint64 before = ResidentKb(pid);

    // The rest kept a few ahead of the program, so that the tray animation plays between
    // them, starting and ending its worker each time: its ticks wait in the program's queue
    // behind every press already there, and a deep queue holds it still.
    const int round = static_cast<int>(bound.size());
    QString resident;
    for (int sent = Burst; sent < Presses; sent += round) {
        keys.PressInTurn(bound, round);
        const QDeadlineTimer stuck(30000);
        while (FileSize(Bytes) < sent + round - Ahead && !stuck.hasExpired())
            QThread::usleep(500);
        if (stuck.hasExpired())
            break;
        if ((sent + round) % 1000 == 0)
            resident += QString(" %1").arg(ResidentKb(pid));
    }
    keys.Key(alt, false);
    keys.Key(control, false);
    keys.ServerTime();
    const qint64 ran = Drained(Presses, 120000);
    const qint64 elapsedMs = timer.elapsed();
    const qint64 after = ResidentKb(pid);
    timer.restart();
    EXPECT_TRUE(InstanceAnswers());
    const qint64 answerMs = timer.elapsed();

    std::printf("hot key storm: %d presses, %lld ran in %lld ms, %.0f presses/s; the first %d "
                "as one burst in %lld ms, a message behind it answered after %lld ms\n",
                Presses, ran, elapsedMs, Presses * 1000.0 / elapsedMs, Burst, burstMs, answeredMs);
    std::printf("hot key storm: VmRSS %lld kB after the burst, %lld kB at the end (%+lld kB); per "
                "1,000 presses:%s; answered after the storm in %lld ms\n",
                before, after, after - before, qPrintable(resident), answerMs);
    EXPECT_EQ(ran, Presses);
    EXPECT_EQ(Program->state(), QProcess::Running);
    ASSERT_GT(before, 0);
    ASSERT_GT(after, 0);
#if defined(__SANITIZE_ADDRESS__)
    std::printf("hot key storm: memory not bounded here, AddressSanitizer keeps freed blocks\n");
#else
    // Measured after the burst, whose queue, the deepest here, leaves its mark in Qt's
    // posted-event list and in malloc's free blocks. One lost block a press (32 bytes at the
    // least) would add 288 kB, the pictures of every animation kept about 1 MB; what the
    // allocator drifts by stayed under 30 kB.
    EXPECT_LT(after - before, 256);
#endif
}

TEST_F(X11Faults, ProgramEndedWhileTypingLeavesNoKeyDownAndNoKeycodeLent) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        Start();
        const TKeyboardState before = ReadKeyboardState();
        ASSERT_TRUE(before.Down.empty());
        ASSERT_EQ(RunTool(Binary, {"--play-keys", QString::number(LongTextCommand)}).Status, 0);
        // Typing has begun once a keycode has been lent.
        ASSERT_TRUE(
            WaitFor([&] { return ReadKeyboardState().Blank.size() < before.Blank.size(); }));
        ASSERT_EQ(::kill(static_cast<pid_t>(Program->processId()), signal), 0);
        ASSERT_TRUE(Program->waitForFinished(10000));
        EXPECT_EQ(Program->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(ReadKeyboardState(), before);
    }
}

TEST_F(X11Faults, WithoutAKeyboardATypingRequestTypesNothingAndTheProgramGoesOn) {
    Program = std::make_unique<QProcess>();
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.remove("DISPLAY");
    Program->setProcessEnvironment(environment);
    Program->start(Binary, {});
    ASSERT_TRUE(WaitFor([] { return InstanceAnswers(); }, 20000))
        << Program->readAllStandardError().toStdString();
    const TKeyboardState before = ReadKeyboardState();
    for (int i = 0; i < 3; ++i)
        RunTool(Binary, {"--play-keys", QString::number(LongTextCommand)});
    EXPECT_TRUE(InstanceAnswers());
    EXPECT_EQ(Program->state(), QProcess::Running);
    QByteArray errors;
    EXPECT_TRUE(WaitFor([&] {
        errors += Program->readAllStandardError();
        return errors.count("no keyboard to type on") == 3;
    })) << errors.toStdString();
    EXPECT_EQ(ReadKeyboardState(), before);
}

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
