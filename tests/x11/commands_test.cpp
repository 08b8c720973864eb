// SPDX-License-Identifier: GPL-3.0-or-later
// Commands carried out on the real desktop services: detached programs, xdg-open, a mocked
// logind, the freedesktop trash and the recent documents list. Run under with-xserver, which
// gives a private session bus and private XDG folders.
#include "atomicfilestore.h"
#include "commandexecution.h"
#include "freedesktoptrash.h"
#include "iniprofilefile.h"
#include "logindsessionmanager.h"
#include "processlauncher.h"
#include "testtools.h"
#include "xbelrecentdocuments.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <iostream>
#include <unistd.h>

namespace {

// Runs command strings of the form "digit=argument" through the real command execution and checks
// what reaches the system. Execute puts one string into the command list and carries it out.
// Programs, files and addresses end in recorder scripts, whose arguments are read back from a
// file; session commands end in a mocked logind, whose call log is read over D-Bus. Trash and
// recent documents are checked with outside tools. The owner given to the execution ignores what
// it is asked, and main insists on a private environment first.
class TIgnoringOwner : public TTrayIconStyleSwitch, public TProgramWindows {
public:
    void SwitchToAnimatedStyle() override {}
    void ShowEditor() override {}
    void ShowAbout() override {}
    void ShowHelpContents() override {}
};

QString DataHome() {
    return qEnvironmentVariable("XDG_DATA_HOME");
}

// Missing folders are made first. A failed open or a short write gives false, so callers can
// assert on it.
bool WriteText(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// A file that cannot be opened reads as empty, the same as a file with no content.
QByteArray ReadText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class X11CommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Beside XDG_DATA_HOME, so the trash used for its files is the home trash.
        Scratch.emplace(DataHome() + "/../commands-XXXXXX");
        ASSERT_TRUE(Scratch->isValid());
    }

    QString Path(const QString& name) const { return Scratch->filePath(name); }

    // A program that records its arguments, NUL-separated, in its own path + ".args".
    QString MakeRecorder(const QString& name) const {
        const auto path = Path(name);
        // printf repeats its format for each argument, so blanks, newlines and empty arguments
        // survive with a NUL after each. The rename makes the .args file appear complete.
        WriteText(path, "#!/bin/sh\nprintf '%s\\0' \"$@\" > \"$0.args.part\" && "
                        "mv \"$0.args.part\" \"$0.args\"\n");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    QStringList RecordedArguments(const QString& recorder) const {
        const auto file = recorder + ".args";
        // The marker takes the place of the arguments, so a test whose program never ran fails
        // with a clear difference.
        if (!WaitFor([&] { return QFile::exists(file); }))
            return {"<never started>"};
        // "a\0b\0" splits into "a", "b" and an empty piece; the last one is no argument and is
        // dropped. A real empty argument has its own NUL and stays.
        auto arguments = QString::fromUtf8(ReadText(file)).split(QChar(0));
        arguments.removeLast(); // after the last NUL
        return arguments;
    }

    // Makes program the desktop's default application for the MIME types, as xdg-open finds it.
    static bool MakeDefaultApplication(const QString& program, const QStringList& mimeTypes) {
        // The entry is named after the program's file name, so viewer gives
        // quorvane-test-viewer.desktop. The same name must stand in both files below, or the
        // default would point to no entry.
        const QString entry = "quorvane-test-" + QFileInfo(program).fileName() + ".desktop";
        QByteArray defaults = "[Default Applications]\n";
        for (const auto& type : mimeTypes)
            defaults += (type + "=" + entry + "\n").toUtf8();
        return WriteText(DataHome() + "/applications/" + entry,
                         "[Desktop Entry]\nType=Application\nName=Test\nExec=" + program.toUtf8() +
                             " %u\nMimeType=" + mimeTypes.join(';').toUtf8() + ";\n") &&
               WriteText(qEnvironmentVariable("XDG_CONFIG_HOME") + "/mimeapps.list", defaults);
    }

    // The list is emptied first, so the command is at index 0 whatever ran before.
    void Execute(const std::string& command) {
        Commands.Clear();
        Commands.Append(command);
        Execution.ExecuteCommand(0);
    }

    std::optional<QTemporaryDir> Scratch;
    // Members are initialised in the order of declaration: Store comes before Recent and Profile,
    // and everything Execution is built from comes before it. Reordering them would hand out
    // objects not yet constructed.
    TAtomicFileStore Store;
    TProcessLauncher Launcher;
    TLogindSessionManager Session;
    TFreedesktopTrash Trash{DataHome().toStdString()};
    TXbelRecentDocuments Recent{(DataHome() + "/recently-used.xbel").toStdString(), Store};
    TIniProfileFile Profile{Store};
    TCommandList Commands;
    // Fills two places in Execution, which it can do because it derives from both interfaces.
    TIgnoringOwner Owner;
    TCommandExecution Execution{
        Commands,
        Owner,
        Owner,
        {Launcher, Session, Trash, Recent, Profile},
        [](const std::string&) { return std::uint8_t{0}; },
        IniFileName((Scratch ? Scratch->path() : QString()).toStdString() + "/quorvane")};
};

TEST_F(X11CommandsTest, RunsAProgramWithQuotedArguments) {
    const auto recorder = MakeRecorder("recorder");
    // The canary file would appear if a shell expanded the $(touch ...) argument.
    const auto canary = Path("canary");
    // Covers double quotes, single quotes that keep $HOME as text, a blank after a backslash, a
    // quote inside quotes, an empty argument and a lone semicolon, which must arrive as an
    // argument and not end the command.
    Execute(("0='" + recorder +
             "' \"two words\" 'single $HOME' back\\ slash \"q\\\"uote\" '' "
             "'$(touch " +
             canary + ")' ;")
                .toStdString());

    EXPECT_EQ(RecordedArguments(recorder),
              (QStringList{"two words", "single $HOME", "back slash", "q\"uote", "",
                           "$(touch " + canary + ")", ";"}));
    // Checked after the arguments were recorded, so the program had already been started.
    EXPECT_FALSE(QFile::exists(canary));
}

TEST_F(X11CommandsTest, ReportsAProgramThatCannotStart) {
    // Calls the launcher directly, because Execute returns nothing and the result is what matters
    // here.
    const auto started = Launcher.StartProgram({Path("no such program").toStdString(), "x"});
    EXPECT_FALSE(started.Ok);
    EXPECT_FALSE(started.Error.empty());
}

TEST_F(X11CommandsTest, OpensAFileWithTheAssociatedProgram) {
    const auto viewer = MakeRecorder("viewer");
    ASSERT_TRUE(MakeDefaultApplication(viewer, {"text/plain"}));
    // The blank in the name shows whether the path stays one argument all the way through
    // xdg-open.
    const auto letter = Path("My Letter.txt");
    ASSERT_TRUE(WriteText(letter, "Dear reader,\n"));

    Execute("1=" + letter.toStdString());

    EXPECT_EQ(RecordedArguments(viewer), QStringList{letter});
}

TEST_F(X11CommandsTest, GivesTheBrowserTheAddressAsOneArgument) {
    QDir().mkpath(Path("my tools"));
    const auto browser = MakeRecorder("my tools/browser");
    // The outer double quotes belong to the INI value. What remains is a path in single quotes and
    // an option, so the path with its blank is the program and --new-window its first argument.
    ASSERT_TRUE(WriteText(QString::fromStdString(Execution.IniFile()),
                          "[Browser]\r\nPath=\"'" + browser.toUtf8() + "' --new-window\"\r\n"));
    const auto canary = Path("canary");
    // Blanks, both kinds of quotes, a semicolon, a pipe and two forms of command substitution:
    // split or run by a shell, the address would arrive changed or leave the canary behind.
    const auto address = "http://example.com/a b?q=\"x\"&y='z';$(touch " + canary + ") `touch " +
                         canary + "` | touch " + canary;

    Execute("1=" + address.toStdString());

    EXPECT_EQ(RecordedArguments(browser), (QStringList{"--new-window", address}));
    EXPECT_FALSE(QFile::exists(canary));
}

TEST_F(X11CommandsTest, TakesABrowserPathWithBlanksAsOneProgram) {
    QDir().mkpath(Path("my tools"));
    const auto browser = MakeRecorder("my tools/browser");
    // The usual way to write such a path; the INI reader drops the quotes.
    ASSERT_TRUE(WriteText(QString::fromStdString(Execution.IniFile()),
                          "[Browser]\nPath=\"" + browser.toUtf8() + "\"\n"));

    // The path now has no quotes left around its blank, unlike the value with --new-window, and
    // must still be taken as one program with no further arguments.
    Execute("1=http://example.com/");

    EXPECT_EQ(RecordedArguments(browser), QStringList{"http://example.com/"});
}

TEST_F(X11CommandsTest, OpensAnAddressWithTheDefaultBrowserWhenNoneIsSet) {
    const auto browser = MakeRecorder("default-browser");
    ASSERT_TRUE(MakeDefaultApplication(browser, {"x-scheme-handler/http", "x-scheme-handler/ftp"}));
    // Path is present but empty, which must count as no browser set and lead to the desktop's
    // default.
    ASSERT_TRUE(WriteText(QString::fromStdString(Execution.IniFile()), "[Browser]\nPath=\n"));

    Execute("1=ftp://example.com/pub");

    EXPECT_EQ(RecordedArguments(browser), QStringList{"ftp://example.com/pub"});
}

// The flags ExitWindowsEx would get, sent to python3-dbusmock's logind on the test's own bus.
class X11ExitWindowsTest : public X11CommandsTest {
protected:
    void SetUp() override {
        X11CommandsTest::SetUp();
        Mock.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        Mock.start("/usr/bin/python3", {"-m", "dbusmock", "--template", "logind"});
        ASSERT_TRUE(Mock.waitForStarted());
        // A started process is not yet on the bus. The loop asks until logind's own interface
        // replies, since the calls below would fail before that.
        ASSERT_TRUE(WaitFor([&] {
            return QDBusInterface(Login1, ManagerPath, ManagerInterface, Bus())
                       .call("CanPowerOff")
                       .type() == QDBusMessage::ReplyMessage;
        }));
        QDBusInterface control(Login1, ManagerPath, MockInterface, Bus());
        // Adds a method to the mock: it takes a uint32 (u), returns an object path (o) and gives
        // session c7 for whatever process id it is asked about.
        ASSERT_EQ(control
                      .call("AddMethod", ManagerInterface, "GetSessionByPID", "u", "o",
                            "ret = '/org/freedesktop/login1/session/c7'")
                      .type(),
                  QDBusMessage::ReplyMessage);
        // Creates the session that the path above names. The cast gives the user id the D-Bus type
        // uint32.
        ASSERT_EQ(
            control.call("AddSession", "c7", "seat0", quint32(getuid()), "tester", true).type(),
            QDBusMessage::ReplyMessage);
    }
    // Waiting for the end frees the logind name before the next test starts its own mock. The
    // variable is process-wide, so a value set by a test is removed as well.
    void TearDown() override {
        Mock.terminate();
        Mock.waitForFinished();
        qunsetenv("XDG_SESSION_ID");
    }

    // This is the private session bus, because main points the system bus address at it.
    static QDBusConnection Bus() { return QDBusConnection::systemBus(); }

    // "Method(arguments)" for every call logind got.
    QStringList Calls() const {
        const QDBusMessage reply =
            QDBusInterface(Login1, ManagerPath, MockInterface, Bus()).call("GetCalls");
        QStringList calls;
        // The error text is returned as if it were a call, so it shows up in the failed
        // comparison.
        if (reply.type() != QDBusMessage::ReplyMessage)
            return {"<GetCalls failed: " + reply.errorMessage() + ">"};
        // The log is an array of structures of time, method name and arguments. Qt has no ready
        // type for it, so it is walked by hand, and each begin needs its matching end.
        const auto log = reply.arguments().value(0).value<QDBusArgument>();
        log.beginArray();
        while (!log.atEnd()) {
            quint64 time = 0;
            QString method;
            QVariantList arguments;
            log.beginStructure();
            log >> time >> method >> arguments;
            log.endStructure();
            QStringList texts;
            // A boolean becomes "true" or "false", so a PowerOff call with false reads
            // "PowerOff(false)".
            for (const auto& argument : arguments)
                texts << argument.toString();
            calls << method + "(" + texts.join(",") + ")";
        }
        log.endArray();
        return calls;
    }

    // Clears the log, runs the command and polls until at least count calls are there. On a
    // timeout the calls seen so far are returned, so the comparison shows what is missing.
    QStringList CallsOf(const std::string& command, int count) {
        QDBusInterface(Login1, ManagerPath, MockInterface, Bus()).call("ClearCalls");
        Execute(command);
        QStringList calls;
        WaitFor([&] { return (calls = Calls()).size() >= count; });
        return calls;
    }

    const QString Login1 = "org.freedesktop.login1";
    const QString ManagerPath = "/org/freedesktop/login1";
    const QString ManagerInterface = "org.freedesktop.login1.Manager";
    const QString MockInterface = "org.freedesktop.DBus.Mock";
    QProcess Mock;
};

TEST_F(X11ExitWindowsTest, AsksLogindNonInteractively) {
    // With no session id in the environment, logging off must first find the session by process
    // id: two calls, where the later case with c3 set needs one.
    qunsetenv("XDG_SESSION_ID");
    EXPECT_EQ(CallsOf("2=0", 1), QStringList{"PowerOff(false)"});
    EXPECT_EQ(CallsOf("2=2", 1), QStringList{"Reboot(false)"});
    EXPECT_EQ(CallsOf("2=1", 2), (QStringList{"GetSessionByPID(" + QString::number(getpid()) + ")",
                                              "TerminateSession(c7)"}));
    qputenv("XDG_SESSION_ID", "c3");
    EXPECT_EQ(CallsOf("2=1", 1), QStringList{"TerminateSession(c3)"});
}

TEST_F(X11CommandsTest, EmptiesTheTrashAsAnotherImplementationSeesIt) {
    const auto file = Path("trashed file.txt");
    ASSERT_TRUE(WriteText(file, "gone"));
    ASSERT_TRUE(WriteText(Path("trashed folder/inner/deep.txt"), "gone too"));
    // One item is trashed by Qt and one by gio, and trash-list does the reading, so the result
    // does not rest on a single implementation's view.
    ASSERT_TRUE(QFile::moveToTrash(file));
    ASSERT_EQ(RunTool("gio", {"trash", Path("trashed folder")}).Status, 0);
    const auto before = RunTool("trash-list", {});
    ASSERT_EQ(before.Status, 0);
    // The folder counts as one entry although a file lies inside it, hence two lines for two
    // trashed items.
    ASSERT_EQ(before.Output.count('\n'), 2) << before.Output.toStdString();

    Execute("6=");

    const auto after = RunTool("trash-list", {});
    EXPECT_EQ(after.Status, 0);
    EXPECT_EQ(after.Output, "");
    const QDir trash(DataHome() + "/Trash");
    const auto everything = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden;
    // The files and info folders may stay, but they must be empty, and anything else left in the
    // trash, hidden or not, fails the test.
    auto rest = trash.entryList(everything);
    rest.removeAll("files");
    rest.removeAll("info");
    EXPECT_EQ(rest, QStringList{});
    EXPECT_EQ(QDir(trash.filePath("files")).entryList(everything), QStringList{});
    EXPECT_EQ(QDir(trash.filePath("info")).entryList(everything), QStringList{});
}

TEST_F(X11CommandsTest, LeavesAValidEmptyRecentDocumentsList) {
    const auto list = DataHome() + "/recently-used.xbel";
    ASSERT_TRUE(
        WriteText(list, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<xbel version=\"1.0\" "
                        "xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\" "
                        "xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                        "  <bookmark href=\"file:///tmp/a.txt\" added=\"2024-01-01T00:00:00Z\" "
                        "modified=\"2024-01-01T00:00:00Z\" visited=\"2024-01-01T00:00:00Z\"/>\n"
                        "  <bookmark href=\"file:///tmp/b.txt\" added=\"2024-01-01T00:00:00Z\" "
                        "modified=\"2024-01-01T00:00:00Z\" visited=\"2024-01-01T00:00:00Z\"/>\n"
                        "</xbel>\n"));
    // Parsing fails on malformed XML and then prints nothing, so the expected line also proves the
    // file valid. len(root) counts the bookmarks.
    const QString check = "import sys, xml.etree.ElementTree as ET\n"
                          "root = ET.parse(sys.argv[1]).getroot()\n"
                          "print(root.tag, root.get('version'), len(root))\n";
    // Run before the command too, so that the later 0 is known to come from 2 and not from a check
    // that finds nothing.
    ASSERT_EQ(RunTool("/usr/bin/python3", {"-c", check, list}).Output, "xbel 1.0 2\n");

    Execute("7=");

    EXPECT_EQ(RunTool("/usr/bin/python3", {"-c", check, list}).Output, "xbel 1.0 0\n");
}

} // namespace

int main(int argc, char** argv) {
    // The trash test empties the trash of XDG_DATA_HOME, and logind is mocked on the session
    // bus: both must be the private ones of with-xserver, never the user's.
    const QByteArray sessionBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    // Both conditions are needed: without its own bus address or data folder, the run ends with
    // status 2 before a test starts.
    if (sessionBus.isEmpty() || !dataHome.contains("/quorvane-x11.")) {
        std::cerr << "run this under tests/x11/with-xserver\n";
        return 2;
    }
    // Set before the first use of the system bus, since the address is read when the connection is
    // made. The mock process inherits it and so registers on the same bus.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", sessionBus);
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
