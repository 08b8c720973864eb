// The program under load and faults on a real X server: a hot key storm, a private-message
// storm during a playback, keyboard map changes, and many starts at once. Runs under
// with-xserver --wm --tray; each test prints its figures.
#include "testtools.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <memory>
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

    // Waits until the byte file holds expected bytes and then stays there a moment, so an
    // extra command run would show.
    bool Drained(qint64 expected, int timeoutMs) {
        if (!WaitFor([&] { return FileSize(Bytes) >= expected; }, timeoutMs))
            return false;
        QThread::msleep(500);
        return true;
    }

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
    EXPECT_TRUE(Drained(1, 10000));
    EXPECT_EQ(FileSize(Bytes), 1);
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
    EXPECT_TRUE(InstanceAnswers());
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

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
