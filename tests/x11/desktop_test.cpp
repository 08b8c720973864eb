// SPDX-License-Identifier: GPL-3.0-or-later
// The program among the peers of a desktop: a notification server or none, another program
// holding a hot key, a system bus that never answers, a stderr nobody reads. A copy of the
// binary in a folder of its own. Runs under with-xserver --wm --tray.
#include "testtools.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <memory>

#include <unistd.h>

namespace {

// Runs a copy of the program as a separate process and checks it from outside: keys are pressed
// with xdotool, calls go over D-Bus, and its stderr, windows and files are read back. A test
// writes the definition file with Copy, brings up the peers it needs, then calls Launch or Start.
// Environment and BrokenStderr take effect at launch, so they must be set before it.
// X11DesktopOpenBus puts the same fixture on a bus that other users reach and uses Launch there,
// because the wait in Start watches the test's own bus. TearDown ends whatever still runs.
class X11Desktop : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        Touched = Dir.filePath("touched");
        Environment = QProcessEnvironment::systemEnvironment();
    }
    // Program is still null when a test was skipped or failed before Launch; TearDown runs even
    // then.
    void TearDown() override { EXPECT_TRUE(EndProgram(Program.get())); }

    // Ctrl+Alt+K touches Touched; the other entries come after it.
    void Copy(const QByteArray& entries = {}) {
        // An entry is one line of five tab-separated fields: description, action, target, hot key,
        // active. Touch stands first, so an added entry that wants Ctrl+Alt+K too finds it taken.
        Binary = ProgramCopy(QUORVANE_BINARY, Dir.path(),
                             "Touch\tExecute Program\t/usr/bin/touch " + Touched.toUtf8() +
                                 "\tCtrl+Alt+K\tYes\n" + entries);
        ASSERT_FALSE(Binary.isEmpty());
    }

    // Started with Environment; Start also waits until it serves on the test's bus.
    void Launch() {
        // A new process object for each launch, so a test may launch several times; the earlier
        // process must have ended by then.
        Program = std::make_unique<QProcess>();
        Program->setProcessEnvironment(Environment);
        // At -1 stderr stays the pipe that ErrorLines reads. Otherwise the modifier runs in the
        // child just before the program is executed and puts the given descriptor in place of that
        // pipe.
        if (BrokenStderr >= 0) {
            // The reader end is closed already: the first write to stderr meets a broken pipe.
            Program->setChildProcessModifier([fd = BrokenStderr] { ::dup2(fd, STDERR_FILENO); });
            Program->setStandardOutputFile(QProcess::nullDevice());
        }
        Program->start(Binary, {});
    }
    void Start() {
        Launch();
        // This shows no more than that the binary was executed; the wait after it covers the bus
        // name and the docked icon, which come later.
        ASSERT_TRUE(Program->waitForStarted());
        ASSERT_TRUE(WaitFor([] { return InstanceAnswers() && TTrayHost::IconDocked(); }));
    }

    // The program still answers at once and its hot keys still run.
    bool StillServing() {
        // A file left by an earlier press would make the check pass without the hot key having
        // run.
        QFile::remove(Touched);
        // The conditions are tried in order, so the key is pressed only once the program is known
        // to run and to answer. The command then has 3000 ms to leave its file.
        return Program->state() == QProcess::Running && InstanceAnswers() &&
               Xdotool({"key", "ctrl+alt+k"}) &&
               WaitFor([&] { return QFile::exists(Touched); }, 3000);
    }

    QStringList ErrorLines() {
        // Each read returns just what arrived since the last one, so the text is gathered in
        // Errors. Counts therefore cover everything since the start, or since a test cleared
        // Errors.
        Errors += QString::fromUtf8(Program->readAllStandardError());
        return Errors.split('\n', Qt::SkipEmptyParts);
    }
    // Keeps the lines that contain the text, case-sensitively and in the order they were written,
    // which tests rely on when they index the result.
    QStringList ErrorLinesWith(const QString& text) { return ErrorLines().filter(text); }

    // Holds the binary's copy, its definition file and whatever the commands write; it is removed
    // with the fixture.
    QTemporaryDir Dir;
    QString Binary;
    QString Touched;
    QString Errors;
    QProcessEnvironment Environment;
    int BrokenStderr = -1;
    // Declared after Dir, so it is destroyed before the folder that holds its binary is removed.
    std::unique_ptr<QProcess> Program;
};

// sxhkd holds the combinations; pressing them until its command has run shows the grab is there.
std::unique_ptr<TPeer> HoldHotKeys(const QString& folder, const QStringList& combinations) {
    QByteArray config;
    // All combinations run the same command and share one file. For "ctrl + alt + t" the config
    // gets that line and, indented below it, the touch command.
    for (const auto& combination : combinations)
        config += combination.toUtf8() + "\n    /usr/bin/touch " + folder.toUtf8() + "/held\n";
    WriteBytes(folder + "/sxhkdrc", config);
    // sxhkd runs its commands with $SHELL and will not start without one.
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("SXHKD_SHELL", "/bin/sh");
    auto holder =
        std::make_unique<TPeer>("sxhkd", QStringList{"-c", folder + "/sxhkdrc"}, environment);
    // The first combination stands for all, so the list must not be empty. xdotool wants it
    // without spaces: "ctrl + alt + t" becomes "ctrl+alt+t".
    const QString key = QString(combinations.front()).remove(' ');
    // A press that comes before sxhkd has its grab is lost, so the key is pressed again after each
    // 300 ms without a file.
    const bool held = WaitFor([&] {
        return Xdotool({"key", key}) &&
               WaitFor([&] { return QFile::exists(folder + "/held"); }, 300);
    });
    // The caller must keep the returned peer for as long as the keys are to stay held; null means
    // the command never ran.
    return held ? std::move(holder) : nullptr;
}

TEST_F(X11Desktop, HotKeysAnotherProgramHoldsAreNamedOnStderrAndInOneNotification) {
    const QString log = Dir.filePath("notifications.log");
    const auto server = NotificationServer(log);
    ASSERT_TRUE(server) << "no notification server";
    // The X server grants a key combination to one client at a time, so sxhkd must have both
    // before the program starts and asks for them.
    const auto holder = HoldHotKeys(Dir.path(), {"ctrl + alt + t", "ctrl + alt + y"});
    ASSERT_TRUE(holder) << "sxhkd holds no hot key";
    // Resting wants a held combination as well but is inactive, so it must cause no refusal.
    Copy("Terminal\tExecute Program\txterm\tCtrl+Alt+T\tYes\n"
         "Yank\tExecute Program\txclip\tCtrl+Alt+Y\tYes\n"
         "Resting\tExecute Program\txterm\tCtrl+Alt+T\tNo\n");
    Start();

    const QByteArray notified = Notified(log);
    // Two refusals have to share a single notification.
    EXPECT_EQ(notified.count("Notify"), 1) << notified.toStdString();
    // One line for each refused entry, in file order: the combination, two spaces, the
    // description.
    EXPECT_TRUE(notified.contains("Ctrl+Alt+T  Terminal\nCtrl+Alt+Y  Yank"))
        << notified.toStdString();
    EXPECT_FALSE(notified.contains("Resting"));

    QStringList refused;
    // Waits for at least two lines, then asks for exactly two, so a surplus line fails the test.
    // The fatal check also guards the indexing below.
    EXPECT_TRUE(
        WaitFor([&] { return (refused = ErrorLinesWith("could not be registered")).size() >= 2; }));
    ASSERT_EQ(refused.size(), 2) << Errors.toStdString();
    EXPECT_TRUE(refused[0].contains("Ctrl+Alt+T") && refused[0].contains("\"Terminal\""));
    EXPECT_TRUE(refused[1].contains("Ctrl+Alt+Y") && refused[1].contains("\"Yank\""));
    // Two refused combinations must not cost the program the one it did get, Ctrl+Alt+K.
    EXPECT_TRUE(StillServing());
}

TEST_F(X11Desktop, ALongListOfRefusalsIsCutShortInTheNotificationAndEachIsLogged) {
    const QString log = Dir.filePath("notifications.log");
    const auto server = NotificationServer(log);
    ASSERT_TRUE(server) << "no notification server";
    const auto holder = HoldHotKeys(Dir.path(), {"ctrl + alt + t"});
    ASSERT_TRUE(holder) << "sxhkd holds no hot key";
    // Twin is refused because of the program's own entry, the copies because of sxhkd, so both
    // reasons appear in the log.
    QByteArray entries = "Twin\tExecute Program\txterm\tCtrl+Alt+K\tYes\n"; // as Touch
    for (int copy = 1; copy <= 11; ++copy)
        entries +=
            "Copy " + QByteArray::number(copy) + "\tExecute Program\txterm\tCtrl+Alt+T\tYes\n";
    Copy(entries);
    Start();

    const QByteArray notified = Notified(log);
    EXPECT_EQ(notified.count("Notify"), 1) << notified.toStdString();
    // The line break after "Copy 1" matters: without it "Copy 10" or "Copy 11" would match too.
    EXPECT_TRUE(notified.contains("Ctrl+Alt+K  Twin\nCtrl+Alt+T  Copy 1\n"))
        << notified.toStdString();
    // Twin and eleven copies make 12 refusals. The notification names ten, Twin and Copy 1 to Copy
    // 9, and counts the other two.
    EXPECT_TRUE(notified.contains("Copy 9\nand 2 more")) << notified.toStdString();
    EXPECT_FALSE(notified.contains("Copy 10")) << notified.toStdString();

    QStringList refused;
    EXPECT_TRUE(WaitFor(
        [&] { return (refused = ErrorLinesWith("could not be registered")).size() >= 12; }));
    // The log is not cut short. Twin is at index 0 and Copy n at index n, so index 11 is Copy 11.
    ASSERT_EQ(refused.size(), 12) << Errors.toStdString();
    EXPECT_TRUE(refused[0].contains("\"Twin\"") &&
                refused[0].contains("the entry \"Touch\" has it already"))
        << refused[0].toStdString();
    EXPECT_TRUE(refused[11].contains("\"Copy 11\"") &&
                refused[11].contains("another program holds it"))
        << refused[11].toStdString();
    EXPECT_TRUE(StillServing());
}

TEST_F(X11Desktop, WithoutANotificationServerTheTrayIconShowsTheBalloon) {
    // One refused hot key gives the program something to tell the user; no notification server is
    // started here to show it.
    const auto holder = HoldHotKeys(Dir.path(), {"ctrl + alt + t"});
    ASSERT_TRUE(holder) << "sxhkd holds no hot key";
    Copy("Terminal\tExecute Program\txterm\tCtrl+Alt+T\tYes\n");
    const auto shownWindows = [] {
        return RunTool("xdotool", {"search", "--onlyvisible", "--classname", "^quorvane$"})
            .Output.split('\n', Qt::SkipEmptyParts)
            .size();
    };
    const auto before = shownWindows();
    Start();
    EXPECT_TRUE(WaitFor([&] { return shownWindows() > before; })) << "no balloon";
    // The missing notification service is reported on stderr, and one time only.
    EXPECT_TRUE(WaitFor([&] { return !ErrorLinesWith("no desktop notification").isEmpty(); }));
    EXPECT_EQ(ErrorLinesWith("no desktop notification").size(), 1) << Errors.toStdString();
}

TEST_F(X11Desktop, ABrokenStderrPipeEndsNothingAndProgramsStartedGetTheirSigpipe) {
    const QString status = Dir.filePath("status");
    // Missing points at a file that does not exist, so running it fails. Status has a child of the
    // program write down which signals that child ignores.
    Copy("Missing\tExecute Program\t" + Dir.filePath("no such program").toUtf8() +
         "\tCtrl+Alt+M\tYes\n"
         "Status\tExecute Program\t/bin/sh -c 'grep ^SigIgn /proc/self/status > " +
         status.toUtf8() + "'\tCtrl+Alt+S\tYes\n");
    int pipeEnds[2];
    // The read end is closed before the launch, so the child inherits no copy of it. With a reader
    // left anywhere, writes would not meet a broken pipe.
    ASSERT_EQ(::pipe(pipeEnds), 0);
    ::close(pipeEnds[0]);
    BrokenStderr = pipeEnds[1];
    Start();
    ::close(pipeEnds[1]);

    for (int press = 0; press < 3; ++press) // each a warning on stderr
        ASSERT_TRUE(Xdotool({"key", "ctrl+alt+m"}));
    // By default SIGPIPE ends a process, so a program that still serves after these warnings has
    // withstood it.
    EXPECT_TRUE(StillServing());

    ASSERT_TRUE(Xdotool({"key", "ctrl+alt+s"}));
    // The shell creates the file before grep writes to it, so its existence is not enough; the
    // line break marks the complete line.
    ASSERT_TRUE(WaitFor([&] { return ReadBytes(status).endsWith('\n'); }));
    bool isNumber = false;
    // "SigIgn:" is seven characters long; what follows is a hexadecimal mask of the ignored
    // signals.
    const auto ignored = ReadBytes(status).mid(7).trimmed().toULongLong(&isNumber, 16);
    ASSERT_TRUE(isNumber) << ReadBytes(status).toStdString();
    // Signal n has bit n - 1: SIGPIPE is 13 on Linux, so the mask is 0x1000. An ignored signal
    // stays ignored across exec, so the bit would be set here if the program passed its own
    // setting on.
    EXPECT_EQ(ignored & (1ull << (SIGPIPE - 1)), 0u);
}

// Once a bus that takes the connection and never speaks, once a logind that takes the call and
// never answers: the program serves on meanwhile, and says that logind gave no answer.
TEST_F(X11Desktop, ALogindThatNeverAnswersStallsNothingAndIsGivenUp) {
    const QString muteBus = Dir.filePath("mute-bus");
    // Accepted connections are kept in a list, since Python would close them once nothing referred
    // to them. The client then sees an open socket that never says a word.
    TPeer mute("/usr/bin/python3",
               {"-c",
                "import socket, sys\n"
                "s = socket.socket(socket.AF_UNIX)\ns.bind(sys.argv[1])\ns.listen(8)\n"
                "kept = []\nwhile True:\n    kept.append(s.accept())\n",
                muteBus});
    // Takes logind's name on the session bus. With async_callbacks a reply is sent when ok or
    // error is called; PowerOff calls neither, so the caller waits.
    TPeer silent("/usr/bin/python3",
                 {"-c", "import dbus, dbus.service, dbus.mainloop.glib\n"
                        "from gi.repository import GLib\n"
                        "dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)\n"
                        "bus = dbus.SessionBus()\n"
                        "name = dbus.service.BusName('org.freedesktop.login1', bus)\n"
                        "class Manager(dbus.service.Object):\n"
                        "    @dbus.service.method('org.freedesktop.login1.Manager', "
                        "in_signature='b', async_callbacks=('ok', 'error'))\n"
                        "    def PowerOff(self, interactive, ok, error):\n"
                        "        pass\n"
                        "manager = Manager(bus, '/org/freedesktop/login1')\n"
                        "GLib.MainLoop().run()\n"});
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(muteBus); }));
    ASSERT_TRUE(WaitFor([] { return NameOwned("org.freedesktop.login1"); }));
    Copy("Off\tExit Windows\tShutdown\tCtrl+Alt+O\tYes\n");

    // The program words the two failures differently, so each row brings the text it must find.
    // The second row passes the session bus off as the system bus, where the silent logind sits.
    const struct {
        const char* Name;
        QString Address;
        QString Said;
    } rows[] = {
        {"mute bus", "unix:path=" + muteBus, "PowerOff did not answer"},
        {"silent logind", qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), "PowerOff failed"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        // Lines from the row before would otherwise count towards the two expected below.
        Errors.clear();
        // Must come before Start, which hands Environment to the new process; the second row
        // replaces the first one's address.
        Environment.insert("DBUS_SYSTEM_BUS_ADDRESS", row.Address);
        Start();
        // The second press comes while the first call may still be pending, and the program must
        // serve after each.
        for (int press = 0; press < 2; ++press) {
            ASSERT_TRUE(Xdotool({"key", "ctrl+alt+o"}));
            EXPECT_TRUE(StillServing());
        }
        // One message for each press. The wait is long because the program first has to give up on
        // its calls.
        EXPECT_TRUE(WaitFor([&] { return ErrorLinesWith(row.Said).size() == 2; }, 15000))
            << Errors.toStdString();
        EXPECT_TRUE(StillServing());
        // Ends this row's program before the next Start replaces Program.
        ASSERT_TRUE(EndProgram(Program.get()));
    }
}

TEST_F(X11Desktop, EditsUnappliedAtSigtermAreKeptAndOfferedAtTheNextStart) {
    Copy();
    const QString kept = Dir.filePath("quorvane.def.unapplied");
    // Taken before the edit, to show later that SIGTERM left the definition file itself as it was.
    const QByteArray before = ReadBytes(Dir.filePath("quorvane.def"));
    Start();
    ASSERT_EQ(RunTool(Binary, {"--show-editor"}).Status, 0);
    QString editor;
    ASSERT_TRUE(WaitFor([&] { return !(editor = VisibleEditor()).isEmpty(); }));
    // Alt+D moves to the description and End to the end of its text, so typing turns "Touch" into
    // "Touch edited".
    ASSERT_TRUE(Xdotool({"windowactivate", "--sync", editor, "key", "alt+d", "End"}));
    ASSERT_TRUE(Xdotool({"type", "--delay", "30", " edited"}));
    // Lets the program itself read the kept file, which also shows that the file is in a form it
    // can load. The tab in the checks below proves the description ends there.
    const auto keptDescriptions = [&] { return RunTool(Binary, {"--list", kept}).Output; };

    ASSERT_EQ(::kill(static_cast<pid_t>(Program->processId()), SIGTERM), 0);
    ASSERT_TRUE(Program->waitForFinished(5000));
    // SIGTERM has to lead to an orderly exit, not to death by the signal.
    EXPECT_EQ(Program->exitCode(), 0);
    EXPECT_EQ(ReadBytes(Dir.filePath("quorvane.def")), before);
    EXPECT_TRUE(keptDescriptions().contains("Touch edited\t")) << keptDescriptions().toStdString();

    Program = std::make_unique<QProcess>();
    Program->start(Binary, {});
    QString question;
    // The question comes up by itself at the start and bears the editor's caption.
    ASSERT_TRUE(WaitFor([&] { return !(question = VisibleWindow(EditorCaption)).isEmpty(); }));
    ASSERT_TRUE(Xdotool({"windowactivate", "--sync", question, "key", "Return"})); // Yes
    // After Yes the kept file goes away and the edits live in the editor alone, so the second
    // SIGTERM below has to write them anew.
    ASSERT_TRUE(WaitFor([&] { return !QFile::exists(kept); }));
    ASSERT_TRUE(WaitFor([] { return !VisibleEditor().isEmpty(); }));

    // Back in the editor, still unapplied: the next end keeps them again.
    ASSERT_EQ(::kill(static_cast<pid_t>(Program->processId()), SIGTERM), 0);
    ASSERT_TRUE(Program->waitForFinished(5000));
    EXPECT_EQ(Program->exitCode(), 0);
    EXPECT_TRUE(keptDescriptions().contains("Touch edited\t"));
}

// dbus-send without --print-reply: the caller may be gone before its user can be asked.
QStringList FireAndForget(std::uint32_t msg, std::uint32_t wParam) {
    // InstanceName serves as the destination and, with the method's name, as the interface. The
    // last argument is always zero.
    return {"--session",
            "--type=method_call",
            "--dest=" + InstanceName,
            "/TfrmHotkeyEdit",
            InstanceName + ".SendMessage",
            QString("uint32:%1").arg(msg),
            QString("uint32:%1").arg(wParam),
            "int32:0"};
}

// Sent as both msg and wParam; the editor is expected to open on it.
constexpr std::uint32_t WM_SHOWEDITOR = 3025;

// False if no editor is visible. The window is activated first so that Alt+F4 reaches it, and the
// wait for it to vanish keeps a caller from taking the old window for a newly opened one.
bool CloseEditor() {
    const QString editor = VisibleEditor();
    return !editor.isEmpty() && Xdotool({"windowactivate", "--sync", editor, "key", "alt+F4"}) &&
           WaitFor([] { return VisibleEditor().isEmpty(); });
}

TEST_F(X11Desktop, MessagesThatAwaitNoReplyAreServedOnABusOnlyThisUserReaches) {
    Copy();
    Start();
    // Whether the caller is gone when the program looks at its call is a matter of timing, so it
    // is tried twenty times. Closing the editor each time makes every call prove itself.
    for (int call = 0; call < 20; ++call) {
        SCOPED_TRACE(call);
        ASSERT_EQ(RunTool("dbus-send", FireAndForget(WM_SHOWEDITOR, WM_SHOWEDITOR)).Status, 0);
        ASSERT_TRUE(WaitFor([] { return !VisibleEditor().isEmpty(); }));
        ASSERT_TRUE(CloseEditor());
    }
    EXPECT_EQ(ErrorLinesWith("refused").size(), 0) << Errors.toStdString();
}

// The program on a bus every user may connect to; calls come from user nobody too.
class X11DesktopOpenBus : public X11Desktop {
protected:
    void SetUp() override {
        // Skipping returns at once, before the base SetUp; no bus is started and the test body
        // does not run.
        if (getuid() != 0)
            GTEST_SKIP() << "needs root to call as another user";
        // The base fills Environment from the system, so it must run before the bus's own
        // environment replaces it.
        X11Desktop::SetUp();
        Bus = std::make_unique<TOpenBus>(OpenFolder.path());
        Environment = Bus->Environment;
    }

    // tray-watcher's list of registered items, as gdbus prints it.
    TRun RegisteredItems() {
        // Fails while nobody owns the watcher's name, so the status also tells whether a watcher
        // is running.
        return RunTool("gdbus",
                       {"call", "--session", "--dest", "org.kde.StatusNotifierWatcher",
                        "--object-path", "/StatusNotifierWatcher", "--method",
                        "org.freedesktop.DBus.Properties.Get", "org.kde.StatusNotifierWatcher",
                        "RegisteredStatusNotifierItems"},
                       15000, Environment);
    }
    bool WatcherAnswers() {
        return WaitFor([&] { return RegisteredItems().Status == 0; });
    }
    // The bus name of the program's one tray item, once registered; empty if none came.
    QString RegisteredItem() {
        // Takes the first quoted text: a list printed as (<[':1.5']>,) gives :1.5. An empty list
        // has no quotes, so nothing is captured and the wait goes on.
        static const QRegularExpression name("'([^']+)'");
        QString item;
        WaitFor([&] {
            item = name.match(RegisteredItems().Output).captured(1);
            return !item.isEmpty();
        });
        return item;
    }

    QTemporaryDir OpenFolder{QDir::tempPath() + "/quorvane-bus-XXXXXX"};
    // Declared after OpenFolder, so the bus object goes before its folder does.
    std::unique_ptr<TOpenBus> Bus;
};

// On a bus other users reach, a caller that has gone is of no known user: refused, whoever it
// was. One still there is served if it is this user.
TEST_F(X11DesktopOpenBus, OnlyACallerKnownToBeThisUserIsServed) {
    Copy();
    Launch();
    const QStringList awaited = ShowEditorCall();
    // Until the program is on the bus the call fails with some other error. The loop stops at the
    // first AccessDenied, so exactly one refusal has been logged by then.
    ASSERT_TRUE(WaitFor([&] {
        return RunAsNobody("gdbus", awaited, Environment).Errors.contains("AccessDenied");
    })) << "the program does not answer on the open bus";
    // That first answer was a refusal too.
    EXPECT_TRUE(WaitFor([&] { return ErrorLinesWith("refused").size() == 1; }));

    // The zero status says that the message was sent, not that it was served.
    for (int call = 0; call < 20; ++call)
        ASSERT_EQ(RunAsNobody("dbus-send", FireAndForget(WM_SHOWEDITOR, WM_SHOWEDITOR), Environment)
                      .Status,
                  0);
    // Handled in the order sent: once this is refused, so are all before it.
    EXPECT_TRUE(RunAsNobody("gdbus", awaited, Environment).Errors.contains("AccessDenied"));
    // One refusal from the wait at the start, twenty from dbus-send and one from the last gdbus
    // call make 22. The second check catches any beyond that.
    EXPECT_TRUE(WaitFor([&] { return ErrorLinesWith("refused").size() >= 22; }));
    EXPECT_EQ(ErrorLinesWith("refused").size(), 22) << Errors.toStdString();
    EXPECT_TRUE(VisibleEditor().isEmpty());

    // The same call from this user is answered, and the editor opens, so the refusals above were
    // for the caller and not the message.
    EXPECT_EQ(RunTool("gdbus", awaited, 15000, Environment).Output.trimmed(), "(0,)");
    EXPECT_TRUE(WaitFor([] { return !VisibleEditor().isEmpty(); }));
    Program->terminate();
    EXPECT_TRUE(Program->waitForFinished());
}

// Qt would hand the menu to the tray host over the bus, where anyone can read and click it.
TEST_F(X11DesktopOpenBus, TheTrayMenuIsNotExported) {
    TPeer watcher(QUORVANE_TRAY_WATCHER, {"--", "cat"}, Environment);
    // The watcher must be there before the program starts, so that there is a tray host to
    // register with.
    ASSERT_TRUE(WatcherAnswers());
    // The description is a marker to look for in whatever a menu query returns.
    Copy("Secret entry\tExecute Program\t/usr/bin/true\tCtrl+Alt+E\tYes\n");
    Launch();
    const QString item = RegisteredItem();
    ASSERT_FALSE(item.isEmpty()) << "no tray item registered";

    // Asks for the whole menu: from the root item 0, to unlimited depth with -1, and with an empty
    // list of names, which means all properties.
    const QStringList layout = {"call",
                                "--session",
                                "--dest",
                                item,
                                "--object-path",
                                "/MenuBar",
                                "--method",
                                "com.canonical.dbusmenu.GetLayout",
                                "--",
                                "0",
                                "-1",
                                "@as []"};
    // This user's query has to fail as well: the menu is kept off the bus altogether, not just
    // denied to others.
    for (const TRun& run : {RunAsNobody("gdbus", layout, Environment),
                            RunTool("gdbus", layout, 15000, Environment)}) {
        EXPECT_NE(run.Status, 0);
        EXPECT_FALSE(run.Output.contains("Secret entry")) << run.Output.toStdString();
    }
    EXPECT_TRUE(WaitFor([&] { return !ErrorLinesWith("tray menu is not handed").isEmpty(); }));
    Program->terminate();
    EXPECT_TRUE(Program->waitForFinished());
}

// The program's mapped top-level windows: its menus while open, the editor.
QStringList VisibleProgramWindows() {
    return RunTool("xdotool", {"search", "--onlyvisible", "--classname", "^quorvane$"})
        .Output.split('\n', Qt::SkipEmptyParts);
}

// Qt's own item would answer anyone; the one the program exports answers only its user.
TEST_F(X11DesktopOpenBus, OnlyThisUserDrivesTheTrayItem) {
    TPeer watcher(QUORVANE_TRAY_WATCHER, {"--", "cat"}, Environment);
    ASSERT_TRUE(WatcherAnswers());
    Copy();
    Launch();
    const QString item = RegisteredItem();
    ASSERT_FALSE(item.isEmpty()) << "no tray item registered";
    static const QRegularExpression quoted("'[^']+'");
    // Each registered item is one quoted string, so a second match would be an item that Qt had
    // registered on its own.
    EXPECT_EQ(RegisteredItems().Output.count(quoted), 1)
        << "another item beside the program's: " << RegisteredItems().Output.toStdString();
    // The "--" ends gdbus's options, so nothing after it is taken for one.
    const auto call = [&](const QString& method, const QStringList& arguments) {
        return QStringList{"call",     "--session",     "--dest",
                           item,       "--object-path", "/StatusNotifierItem",
                           "--method", method,          "--"} +
               arguments;
    };
    const QStringList activate = call("org.kde.StatusNotifierItem.Activate", {"0", "0"});
    const QStringList contextMenu = call("org.kde.StatusNotifierItem.ContextMenu", {"0", "0"});
    const QStringList secondary = call("org.kde.StatusNotifierItem.SecondaryActivate", {"0", "0"});
    const QStringList toolTip =
        call("org.freedesktop.DBus.Properties.Get", {"org.kde.StatusNotifierItem", "ToolTip"});
    const QStringList windowsBefore = VisibleProgramWindows();
    // gdbus introspects first, which is refused too; the calls themselves are counted.
    const auto refusedCalls = [&] {
        // The lookahead passes over refusals that name Introspect, which gdbus causes by itself;
        // otherwise the count would exceed the calls made here.
        static const QRegularExpression called(R"(refused a tray call "(?!Introspect"))");
        return ErrorLines().filter(called).size();
    };

    for (const QStringList& arguments : {activate, contextMenu, secondary, toolTip}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const TRun run = RunAsNobody("gdbus", arguments, Environment);
        EXPECT_NE(run.Status, 0);
        EXPECT_TRUE(run.Errors.contains("AccessDenied")) << run.Errors.toStdString();
    }
    // A refusal is logged before anything would be done, so after the fourth nothing can follow.
    EXPECT_TRUE(WaitFor([&] { return refusedCalls() == 4; }));
    // Compared with the list taken before the calls: nobody's Activate and ContextMenu must have
    // opened neither menu nor editor.
    EXPECT_EQ(VisibleProgramWindows(), windowsBefore);
    EXPECT_TRUE(VisibleEditor().isEmpty());

    const TRun tip = RunTool("gdbus", toolTip, 15000, Environment);
    EXPECT_EQ(tip.Status, 0) << tip.Errors.toStdString();
    EXPECT_TRUE(tip.Output.contains("Quorvane")) << tip.Output.toStdString();
    // The first picture: its size, then four bytes a pixel.
    const TRun icon = RunTool(
        "gdbus",
        call("org.freedesktop.DBus.Properties.Get", {"org.kde.StatusNotifierItem", "IconPixmap"}),
        15000, Environment);
    // Captures width, height and the bytes of the first picture in the printed list; further sizes
    // after it are ignored.
    const auto picture =
        QRegularExpression(R"(^\(<\[\((\d+), (\d+), \[([^\]]*)\])").match(icon.Output);
    ASSERT_TRUE(picture.hasMatch()) << icon.Output.left(200).toStdString();
    EXPECT_GT(picture.captured(1).toInt(), 0);
    // Every byte is printed with its own 0x, so counting those counts bytes. A picture of 22 by 22
    // would need 22 * 22 * 4 = 1936.
    EXPECT_EQ(picture.captured(3).count("0x"),
              picture.captured(1).toInt() * picture.captured(2).toInt() * 4);
    EXPECT_EQ(RunTool("gdbus", activate, 15000, Environment).Status, 0);
    EXPECT_EQ(RunTool("gdbus", contextMenu, 15000, Environment).Status, 0);
    EXPECT_TRUE(WaitFor([&] { return VisibleProgramWindows().size() > windowsBefore.size(); }))
        << "the owner's ContextMenu opened no menu";
    // Still the four from nobody: this user's calls have added no refusal.
    EXPECT_EQ(refusedCalls(), 4) << Errors.toStdString();
    Xdotool({"key", "Escape"});
    Program->terminate();
    EXPECT_TRUE(Program->waitForFinished());
}

// A tray host that starts again knows no items; the program's own item registers anew.
TEST_F(X11DesktopOpenBus, TheOwnItemRegistersAgainWithAWatcherThatStartsAgain) {
    // Held by pointer so that the test can end the watcher midway and start another.
    auto watcher =
        std::make_unique<TPeer>(QUORVANE_TRAY_WATCHER, QStringList{"--", "cat"}, Environment);
    ASSERT_TRUE(WatcherAnswers());
    Copy();
    Launch();
    const QString item = RegisteredItem();
    ASSERT_FALSE(item.isEmpty()) << "no tray item registered";
    watcher.reset();
    // Waits until the old watcher has left the bus; otherwise its list could still be read below
    // and pass for the new one's.
    ASSERT_TRUE(WaitFor([&] { return RegisteredItems().Status != 0; }));
    watcher = std::make_unique<TPeer>(QUORVANE_TRAY_WATCHER, QStringList{"--", "cat"}, Environment);
    // The same bus name shows that the item registered again from the connection it had before.
    EXPECT_EQ(RegisteredItem(), item);
    Program->terminate();
    EXPECT_TRUE(Program->waitForFinished());
}

} // namespace

// GoogleTest goes first and takes its own flags out of argv before Qt sees them. The application
// object must exist while the tests run, as they use Qt's processes and D-Bus.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
