// SPDX-License-Identifier: GPL-3.0-or-later
// The program itself on a real X server with trayer, a session bus and xdotool: a copy of the
// binary in a folder of its own, so it reads the definition file made there. Runs under
// with-xserver --wm --tray.
#include "testtools.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <optional>

namespace {

// Each test gets its own folder and program copy. SetUp starts nothing: a test calls Start, or
// fills Program itself when it needs another environment, and TearDown ends whatever Program
// holds. Members are destroyed in reverse order, so Program goes before the folder its binary lies
// in.
class X11Program : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(TTrayHost::Panel().isEmpty()) << "no tray host";
        ASSERT_TRUE(Dir.isValid());
        Touched = Dir.filePath("touched");
        // The entries are numbered from 0 for --play-keys: 0 touches a file, 1 types the greeting,
        // 2 is the first number past the end. The "~" in the greeting is typed as Enter.
        Binary = ProgramCopy(QUORVANE_BINARY, Dir.path(),
                             "A touch\tExecute Program\ttouch " + Touched.toUtf8() +
                                 "\tCtrl+Alt+K\tYes\n"
                                 "Greeting\tExecute Program\tHello, World!~\tCtrl+Alt+J\tYes\n");
        ASSERT_FALSE(Binary.isEmpty());
    }

    // The pointer is null for tests that leave Program unset, such as
    // OfTwoStartedAtOnceExactlyOneKeepsRunning.
    void TearDown() override { EXPECT_TRUE(EndProgram(Program.get())); }

    // Starts the program and waits until it answers messages and its icon is docked.
    void Start() {
        // TerminationSignalsEndWithStatus0 comes here twice. Destroying a QProcess kills a process
        // still running, so the earlier one must have ended by then.
        Program = std::make_unique<QProcess>();
        Program->start(Binary, {});
        ASSERT_TRUE(Program->waitForStarted());
        ASSERT_TRUE(WaitFor([] { return InstanceAnswers() && TTrayHost::IconDocked(); }))
            << Program->readAllStandardError().toStdString();
    }

    // The exit status once the program has ended; -1 when it crashed or is still running.
    int Ended(int timeoutMs = 10000) {
        // waitForFinished also returns false when the QProcess already knows its process has
        // ended, so call this once per run and before anything else waits for the end.
        if (!Program->waitForFinished(timeoutMs))
            return -1;
        return Program->exitStatus() == QProcess::NormalExit ? Program->exitCode() : -1;
    }

    QTemporaryDir Dir;
    QString Binary;
    QString Touched;
    std::unique_ptr<QProcess> Program;
};

TEST_F(X11Program, HotKeyFromTheDefinitionFileRunsItsCommand) {
    Start();
    // The file must be absent now, or finding it later would not prove that the key press ran the
    // command.
    EXPECT_FALSE(QFile::exists(Touched));
    ASSERT_TRUE(Xdotool({"key", "ctrl+alt+k"}));
    EXPECT_TRUE(WaitFor([&] { return QFile::exists(Touched); }));
    EXPECT_EQ(Program->state(), QProcess::Running);
}

TEST_F(X11Program, AnImportWhileRunningIsFollowedAndSighupKeepsItRunning) {
    Start();
    const QString imported = Dir.filePath("imported");
    const QString tsv = Dir.filePath("new.tsv");
    QFile file(tsv);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Description\tAction\tTarget\tHotkey\tActive\n"
               "Imported\tExecute Program\ttouch " +
               imported.toUtf8() + "\tCtrl+Alt+L\tYes\n");
    // Closing flushes the text to disk before another process reads it.
    file.close();
    const TRun run = RunTool(Binary, {"--import", tsv});
    ASSERT_EQ(run.Status, 0) << run.Errors.toStdString();

    // The import can return before the running instance has taken over the new hot keys, so the
    // key is pressed again on each try. The inner 300 ms give the started touch time to make its
    // file.
    ASSERT_TRUE(WaitFor([&] {
        return Xdotool({"key", "ctrl+alt+l"}) &&
               WaitFor([&] { return QFile::exists(imported); }, 300);
    }));
    // The old file's hot key went with it.
    ASSERT_TRUE(Xdotool({"key", "ctrl+alt+k"}));
    // That nothing happens can't be polled for, so the command gets a fixed time in which it would
    // have shown.
    QThread::msleep(300);
    EXPECT_FALSE(QFile::exists(Touched));

    // SIGHUP reads the files again instead of ending the program.
    ASSERT_TRUE(QFile::remove(imported));
    ASSERT_EQ(::kill(static_cast<pid_t>(Program->processId()), SIGHUP), 0);
    ASSERT_TRUE(WaitFor(InstanceAnswers));
    EXPECT_EQ(Program->state(), QProcess::Running);
    ASSERT_TRUE(Xdotool({"key", "ctrl+alt+l"}));
    EXPECT_TRUE(WaitFor([&] { return QFile::exists(imported); }));
}

TEST_F(X11Program, SecondStartEndsAtOnceAndTheRunningEditorShows) {
    Start();
    EXPECT_TRUE(VisibleEditor().isEmpty());
    const TRun second = RunTool(Binary, {}, 5000);
    EXPECT_EQ(second.Status, 0);
    EXPECT_TRUE(second.Errors.isEmpty()) << second.Errors.toStdString();
    EXPECT_TRUE(WaitFor([] { return !VisibleEditor().isEmpty(); }))
        << WindowStates(EditorCaption).toStdString()
        << "\nthe program said: " << Program->readAllStandardError().toStdString();
    EXPECT_EQ(Program->state(), QProcess::Running);
}

// The desktop finds the editor's entry and icon by its window class, and shows the icon.
TEST_F(X11Program, TheEditorCarriesTheDesktopEntrysClassAndTheProgramIcon) {
    Start();
    ASSERT_EQ(RunTool(Binary, {"--show-editor"}).Status, 0);
    QString editor;
    // The assignment inside the condition keeps the window id for xprop once the editor is
    // visible.
    ASSERT_TRUE(WaitFor([&] { return !(editor = VisibleEditor()).isEmpty(); }));
    const TRun properties = RunTool("xprop", {"-id", editor, "WM_CLASS", "_NET_WM_ICON"});
    ASSERT_EQ(properties.Status, 0);
    // WM_CLASS holds two strings, the instance name first and then the class name.
    EXPECT_TRUE(
        properties.Output.contains(R"(WM_CLASS(STRING) = "quorvane", "org.quorvane.Quorvane")"))
        << properties.Output.left(200).toStdString();
    EXPECT_TRUE(properties.Output.contains("Icon (64 x 64)"));
}

TEST_F(X11Program, ShowEditorAndPlayKeysReportWhatTheInstanceDid) {
    Start();
    const TRun shown = RunTool(Binary, {"--show-editor"});
    EXPECT_EQ(shown.Status, 0);
    EXPECT_TRUE(WaitFor([] { return !VisibleEditor().isEmpty(); }));

    const TRun outside = RunTool(Binary, {"--play-keys", "2"});
    // Status 1 means a running instance turned the number down; without an instance the status is
    // 2, as ShowEditorWithNoInstanceSaysSoAndExits2 checks.
    EXPECT_EQ(outside.Status, 1);
    EXPECT_TRUE(outside.Errors.contains("ignored")) << outside.Errors.toStdString();
}

TEST_F(X11Program, PlayKeysTypesTheTargetIntoTheFocusedWindow) {
    Start();
    const QString typed = Dir.filePath("typed");
    QProcess xterm;
    // The shell creates the output file before cat reads, so its existence shows that the
    // redirection is set up. The terminal hands input to cat a line at a time, so the text arrives
    // only with the final Enter.
    xterm.start("xterm", {"-class", "QuorvaneTypeTarget", "-e", "sh", "-c", "cat > " + typed});
    ASSERT_TRUE(xterm.waitForStarted());
    QString window;
    ASSERT_TRUE(WaitFor([&] {
        window = RunTool("xdotool", {"search", "--onlyvisible", "--class", "QuorvaneTypeTarget"})
                     .Output.trimmed();
        return !window.isEmpty() && QFile::exists(typed);
    }));
    ASSERT_TRUE(Xdotool({"windowactivate", "--sync", window}) ||
                Xdotool({"windowfocus", "--sync", window}));

    EXPECT_EQ(RunTool(Binary, {"--play-keys", "1"}).Status, 0);
    QFile file(typed);
    // "Hello, World!" has 13 characters and the newline makes 14; reading earlier could find an
    // empty file.
    EXPECT_TRUE(WaitFor([&] { return file.size() >= 14; }));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "Hello, World!\n");
    xterm.terminate();
    xterm.waitForFinished();
}

TEST_F(X11Program, MessageWithAWrongWParamIsIgnored) {
    Start();
    // No row has a wParam equal to its message number. The last two use the other message's
    // number, so a check that accepts either known number would fail here.
    for (const auto& [msg, wParam, lParam] : {std::tuple{"3025", "0", "0"},
                                              {"3026", "0", "0"},
                                              {"3026", "3025", "0"},
                                              {"3025", "3026", "0"}}) {
        const TRun call = RunTool("gdbus", {"call", "--session", "--dest", InstanceName,
                                            "--object-path", "/TfrmHotkeyEdit", "--method",
                                            InstanceName + ".SendMessage", msg, wParam, lParam});
        // The bus call itself succeeds; the refusal is in the returned value, which gdbus prints
        // as a tuple of one.
        EXPECT_EQ(call.Status, 0) << call.Errors.toStdString();
        EXPECT_EQ(call.Output.trimmed(), "(-1,)") << msg << " " << wParam;
    }
    EXPECT_TRUE(VisibleEditor().isEmpty());
}

TEST_F(X11Program, ExitFromTheTrayMenuRemovesTheIconAndEndsWithStatus0) {
    Start();
    const QString icon =
        RunTool("xdotool", {"search", "--classname", "^quorvane$"}).Output.split('\n').first();
    const auto visibleWindows = [] {
        // The output ends with a newline, so without SkipEmptyParts the count would be one too
        // high.
        return RunTool("xdotool", {"search", "--onlyvisible", "--classname", "^quorvane$"})
            .Output.split('\n', Qt::SkipEmptyParts)
            .size();
    };
    const auto before = visibleWindows();
    ASSERT_TRUE(Xdotool({"mousemove", "--window", icon, "5", "5"}));
    ASSERT_TRUE(Xdotool({"click", "3"}));
    // Windows of this name that were already mapped are in the first count, so only growth means a
    // menu.
    ASSERT_TRUE(WaitFor([&] { return visibleWindows() > before; })) << "no menu opened";
    QThread::msleep(200);               // the menu takes the keyboard once shown
    ASSERT_TRUE(Xdotool({"key", "x"})); // E&xit
    EXPECT_EQ(Ended(), 0);
    EXPECT_FALSE(TTrayHost::IconDocked());
    EXPECT_FALSE(InstanceRunning());
}

TEST_F(X11Program, TerminationSignalsEndWithStatus0) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        Start();
        ASSERT_EQ(::kill(static_cast<pid_t>(Program->processId()), signal), 0);
        EXPECT_EQ(Ended(), 0);
        EXPECT_FALSE(TTrayHost::IconDocked());
        // The next round's program must find the name free, or it would end at once as a second
        // instance.
        EXPECT_TRUE(WaitFor([] { return !InstanceRunning(); }));
    }
}

TEST_F(X11Program, ShowEditorWithNoInstanceSaysSoAndExits2) {
    // Many times: a race in Qt's D-Bus type registration once added a line now and then.
    for (int run = 0; run < 100; ++run) {
        const TRun shown = RunTool(Binary, {"--show-editor"});
        ASSERT_EQ(shown.Status, 2) << run;
        // Comparing the whole text, not a part of it, also catches an extra line.
        ASSERT_EQ(shown.Errors.toStdString(), "quorvane: Quorvane is not running\n") << run;
    }
    // Entry 0 exists, so status 2 comes from the absent instance and not from a bad number.
    EXPECT_EQ(RunTool(Binary, {"--play-keys", "0"}).Status, 2);
}

TEST_F(X11Program, OfTwoStartedAtOnceExactlyOneKeepsRunning) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        QProcess first, second;
        first.start(Binary, {});
        second.start(Binary, {});
        ASSERT_TRUE(first.waitForStarted() && second.waitForStarted());
        ASSERT_TRUE(WaitFor([&] {
            return first.state() == QProcess::NotRunning || second.state() == QProcess::NotRunning;
        }));
        // At least one has ended here. If both have, first counts as ended and second as running,
        // and the check that it still runs fails.
        QProcess& ended = first.state() == QProcess::NotRunning ? first : second;
        QProcess& running = &ended == &first ? second : first;
        EXPECT_EQ(ended.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(ended.exitCode(), 0);
        QThread::msleep(300);
        EXPECT_EQ(running.state(), QProcess::Running);
        EXPECT_TRUE(InstanceRunning());
        running.terminate();
        EXPECT_TRUE(running.waitForFinished());
        EXPECT_EQ(running.exitCode(), 0);
        EXPECT_TRUE(WaitFor([] { return !InstanceRunning(); }));
    }
}

TEST_F(X11Program, WithoutASessionBusRunsAloneAndSaysSoOnce) {
    auto environment = QProcessEnvironment::systemEnvironment();
    // No socket exists at this path in the test's folder, so connecting fails. Start is of no use
    // here, as it waits for an answer over the bus.
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + Dir.filePath("no-bus"));
    Program = std::make_unique<QProcess>();
    Program->setProcessEnvironment(environment);
    Program->start(Binary, {});
    ASSERT_TRUE(WaitFor([] { return TTrayHost::IconDocked(); }));
    // With no bus to ask, nothing tells when the hot keys are in place: press until it works.
    EXPECT_TRUE(WaitFor(
        [&] {
            return Xdotool({"key", "ctrl+alt+k"}) &&
                   WaitFor([&] { return QFile::exists(Touched); }, 1000);
        },
        15000));
    Program->terminate();
    EXPECT_EQ(Ended(), 0);
    // Read after the end, so the count covers the whole run.
    const QString errors = QString::fromUtf8(Program->readAllStandardError());
    EXPECT_EQ(errors.count("single instance and the private messages are off"), 1)
        << errors.toStdString();
}

TEST_F(X11Program, AnswersOnlyCallersOfTheSameUser) {
    if (getuid() != 0)
        GTEST_SKIP() << "needs root to call as another user";
    QTemporaryDir open(QDir::tempPath() + "/quorvane-bus-XXXXXX");
    // This bus is destroyed when the test body returns, before TearDown, so the program is ended
    // below while its bus still exists.
    TOpenBus bus(open.path());
    const auto& environment = bus.Environment;
    Program = std::make_unique<QProcess>();
    Program->setProcessEnvironment(environment);
    Program->start(Binary, {});
    ASSERT_TRUE(WaitFor([] { return TTrayHost::IconDocked(); }));

    const QStringList showEditor = ShowEditorCall();
    // Seven words come before the method name, as in the gdbus call of
    // MessageWithAWrongWParamIsIgnored. The argument "0" picks the entry that makes the Touched
    // file.
    QStringList activate = showEditor.mid(0, 7);
    activate << InstanceName + ".Activate"
             << "0";
    for (const QStringList& call : {showEditor, activate}) {
        TRun stranger;
        // Until the program has its name on the bus, calls fail for that reason alone; these are
        // repeated so that the error judged is the program's own answer.
        ASSERT_TRUE(WaitFor([&] {
            stranger = RunAsNobody("gdbus", call, environment);
            return !stranger.Errors.contains("ServiceUnknown") &&
                   !stranger.Errors.contains("NameHasNoOwner");
        }));
        EXPECT_NE(stranger.Status, 0) << call.join(' ').toStdString();
        EXPECT_TRUE(stranger.Errors.contains("AccessDenied")) << stranger.Errors.toStdString();
    }
    // The condition stays false, so this just lets half a second pass for a late effect to show.
    WaitFor([] { return false; }, 500);
    EXPECT_TRUE(VisibleEditor().isEmpty());
    EXPECT_FALSE(QFile::exists(Touched));

    // The same calls made by the program's own user succeed, so the refusals above were due to the
    // caller and not to a malformed call.
    const TRun owner = RunTool("gdbus", showEditor, 15000, environment);
    EXPECT_EQ(owner.Output.trimmed(), "(0,)") << owner.Errors.toStdString();
    EXPECT_TRUE(WaitFor([] { return !VisibleEditor().isEmpty(); }));
    const TRun activated = RunTool("gdbus", activate, 15000, environment);
    EXPECT_EQ(activated.Output.trimmed(), "(0,)") << activated.Errors.toStdString();
    EXPECT_TRUE(WaitFor([&] { return QFile::exists(Touched); }));
    Program->terminate();
    EXPECT_EQ(Ended(), 0);
}

} // namespace

int main(int argc, char** argv) {
    // GoogleTest takes its own options out of argv before Qt sees the rest.
    testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
