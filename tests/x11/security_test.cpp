// SPDX-License-Identifier: GPL-3.0-or-later
// Hostile text in the definition file, the INI file and the keys a private message plays never
// reaches a shell: the real program in a folder whose name is itself hostile, hot keys pressed
// with xdotool, and every hostile piece trying to make a file in the canary folder, which is also
// the program's working folder. Whatever legitimately runs records its arguments. Runs under
// with-xserver --wm.
#include "definitionfile.h"
#include "testtools.h"
#include "valuestream.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using TArguments = std::vector<std::string>;

constexpr std::uint32_t WM_PLAYKEYS = 3026;

// Every hostile piece, each making a canary named after it, whether a shell gets the text as it
// is, inside '...' or inside "...": its quotes balance in all three. "@" in a canary name stands
// for the canary folder.
QString Hostile(const QString& canary) {
    return QString("x; touch %1-semicolon; echo $(touch %1-dollar) `touch %1-backquote` "
                   "| touch %1-pipe && touch %1-and '; touch %1-single; ' "
                   "\"; touch %1-double; \"\ntouch %1-newline ")
        .arg(canary);
}

// The same text split into words as a POSIX shell would, without running or expanding anything.
QStringList HostileWords(const QString& canary) {
    QStringList words{"x;",
                      "touch",
                      "%1-semicolon;",
                      "echo",
                      "$(touch",
                      "%1-dollar)",
                      "`touch",
                      "%1-backquote`",
                      "|",
                      "touch",
                      "%1-pipe",
                      "&&",
                      "touch",
                      "%1-and",
                      "; touch %1-single; ",
                      "; touch %1-double; ",
                      "touch",
                      "%1-newline"};
    for (auto& word : words)
        word.replace("%1", canary);
    return words;
}

QString OneLine(QString text) {
    return text.replace('\n', ' ');
}

QString ShellQuoted(QString text) {
    return "'" + text.replace("'", "'\\''") + "'";
}

QByteArray TsvField(QString text) {
    return text.replace("\\", "\\\\")
        .replace("\t", "\\t")
        .replace("\n", "\\n")
        .replace("\r", "\\r")
        .toUtf8();
}

// Stands in for logind on the bus the program takes for the system bus: what it asks is
// recorded and refused, so no real session is ever touched.
class TFakeLogind : public QDBusVirtualObject {
public:
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        Calls.push_back(message.member().toStdString());
        connection.send(message.createErrorReply(QDBusError::AccessDenied, "a test"));
        return true;
    }
    QString introspect(const QString&) const override { return {}; }

    std::vector<std::string> Calls;
};

struct TStray {
    pid_t Pid;
    std::string Name;
};

// What the program started and still runs: its children, and children of this process that it
// did not start itself (orphans come here, as main() made this process their subreaper). Ended
// ones are reaped.
std::vector<TStray> Strays(const std::vector<qint64>& own, qint64 program) {
    std::vector<TStray> alive;
    for (const auto& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool isNumber = false;
        const pid_t pid = entry.toInt(&isNumber);
        if (!isNumber || std::find(own.begin(), own.end(), pid) != own.end())
            continue;
        const QByteArray stat = ReadBytes("/proc/" + entry + "/stat");
        const auto nameStart = stat.indexOf('(') + 1;
        const auto nameEnd = stat.lastIndexOf(')');
        const auto fields = stat.mid(nameEnd + 2).split(' ');
        // Orphans come to the test (a subreaper); what runs still has the program as parent.
        const qint64 parent = fields.size() < 2 ? 0 : fields[1].toLongLong();
        if (nameEnd < 0 || parent <= 0 || (parent != getpid() && parent != program))
            continue;
        if (fields[0] == "Z")
            waitpid(pid, nullptr, WNOHANG);
        else
            alive.push_back({pid, stat.mid(nameStart, nameEnd - nameStart).toStdString()});
    }
    return alive;
}

struct TOutcome {
    std::vector<TArguments> Records; // argv of each recording program that ran, sorted
    std::vector<std::string> LogindCalls;
    bool WindowShown = false;
};

struct TRow {
    std::string Name;
    QString Action;
    QString Target;
    std::vector<TArguments> Records = {};
    std::vector<std::string> LogindCalls = {};
    QString Window = {}; // the title a window must show with, closed again
};

class X11Security : public testing::Test {
protected:
    static void SetUpTestSuite() {
        Logind = std::make_unique<TFakeLogind>();
        auto bus = QDBusConnection::sessionBus();
        ASSERT_TRUE(bus.registerService("org.freedesktop.login1"));
        ASSERT_TRUE(bus.registerVirtualObject("/org/freedesktop/login1", Logind.get(),
                                              QDBusConnection::SubPath));
    }
    static void TearDownTestSuite() {
        QDBusConnection::sessionBus().unregisterObject("/org/freedesktop/login1");
        QDBusConnection::sessionBus().unregisterService("org.freedesktop.login1");
        Logind.reset();
    }

    void SetUp() override {
        Root.emplace(qEnvironmentVariable("XDG_DATA_HOME") + "/../security-XXXXXX");
        ASSERT_TRUE(Root->isValid());
        Canaries = Root->filePath("canary");
        Records = Root->filePath("records");
        Marker = Records + "/marker";
        // Relative canaries: a shell run on these names would work in the program's folder.
        Folder = Root->filePath("prog " + Hostile("p"));
        Tools = Root->filePath("tools " + OneLine(Hostile("t")));
        Recorder = Folder + "/recorder";
        Browser = Tools + "/browser";
        Viewer = Root->filePath("viewer/viewer");
        for (const auto& folder : {Canaries, Records, Folder, Tools, Root->filePath("viewer")})
            ASSERT_TRUE(QDir().mkpath(folder));
        for (const auto& program : {Recorder, Browser, Viewer})
            MakeRecorder(program);

        const auto data = qEnvironmentVariable("XDG_DATA_HOME");
        ASSERT_TRUE(QDir().mkpath(data + "/applications"));
        ASSERT_TRUE(
            WriteBytes(data + "/applications/quorvane-security-viewer.desktop",
                       "[Desktop Entry]\nType=Application\nName=Viewer\nExec=" + Viewer.toUtf8() +
                           " %u\nMimeType=text/plain;x-scheme-handler/https;\n"));
        ASSERT_TRUE(WriteBytes(qEnvironmentVariable("XDG_CONFIG_HOME") + "/mimeapps.list",
                               "[Default Applications]\n"
                               "text/plain=quorvane-security-viewer.desktop\n"
                               "x-scheme-handler/https=quorvane-security-viewer.desktop\n"));
        Document = Folder + "/report " + Hostile("d") + ".txt";
        ASSERT_TRUE(WriteBytes(Document, "plain text\n"));
        WriteBrowserPath(ShellQuoted(Browser) + " --new-window");

        QByteArray entries;
        const auto rows = HotKeyRows();
        for (std::size_t index = 0; index < rows.size(); ++index)
            entries +=
                TsvField(Filled(Hostile("@/name") + QString::fromStdString(rows[index].Name))) +
                "\t" + rows[index].Action.toUtf8() + "\t" + TsvField(rows[index].Target) +
                "\tCtrl+Alt+" + Key(index).toUpper().toUtf8() + "\tYes\n";
        entries +=
            "Marker\tExecute Program\t/usr/bin/touch " + Marker.toUtf8() + "\tCtrl+Alt+Z\tYes\n";
        Binary = ProgramCopy(QUORVANE_BINARY, Folder, entries);
        ASSERT_FALSE(Binary.isEmpty());
        Start();
    }

    void TearDown() override {
        if (Typist) {
            Typist->kill();
            Typist->waitForFinished();
        }
        EXPECT_TRUE(EndProgram(Program.get()));
        EXPECT_TRUE(AllEnded());
    }

    QString Filled(QString text) const { return text.replace("@", Canaries); }
    static QString Key(std::size_t index) { return QChar('a' + static_cast<char>(index)); }

    // Records its argv, NUL-separated and $0 first, in a file of its own in the records folder.
    void MakeRecorder(const QString& path) const {
        ASSERT_TRUE(WriteBytes(path, "#!/bin/sh\npart=$(mktemp " + ShellQuoted(Records).toUtf8() +
                                         "/part.XXXXXX) && printf '%s\\0' \"$0\" \"$@\" > "
                                         "\"$part\" && mv \"$part\" \"$part.rec\"\n"));
        ASSERT_TRUE(
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    void WriteBrowserPath(const QString& path) const {
        ASSERT_TRUE(WriteBytes(Folder + "/WinQuorvane.ini",
                               "[Browser]\r\nPath=\"" + path.toUtf8() + "\"\r\n"));
    }

    // One entry per row, in the order of their commands; the hot key of row N is Ctrl+Alt and
    // the Nth letter.
    std::vector<TRow> HotKeyRows() const {
        const QString secure = Filled("https://example.com/?" + Hostile("@/s"));
        const QString address = Filled("http://example.com/?" + Hostile("@/h"));
        const QString ftp = Filled("ftp://example.com/" + Hostile("@/f"));
        const auto recorded = [&](const QString& program, const QStringList& words) {
            TArguments arguments{program.toStdString()};
            for (const auto& word : words)
                arguments.push_back(Filled(word).toStdString());
            return std::vector<TArguments>{arguments};
        };
        return {
            {"program: shell characters are plain words", "Execute Program",
             Filled(ShellQuoted(Recorder) + " " + Hostile("@/w")),
             recorded(Recorder, HostileWords("@/w"))},
            {"program: an unclosed quote runs nothing",
             "Execute Program",
             Filled(ShellQuoted(Recorder) + " 'never closed; touch @/unclosed"),
             {}},
            // Also the keys the private message plays.
            {"program: named by shell text", "Execute Program", TypedTarget(), {}},
            {"document: shell characters in its name", "Play Multimedia or Internet", Document,
             recorded(Viewer, {Document})},
            {"document: missing, named by shell text",
             "Play Multimedia or Internet",
             Filled(Hostile("@/m")),
             {}},
            {"address: https, through xdg-open", "Play Multimedia or Internet", secure,
             recorded(Viewer, {secure})},
            {"address: http, to the browser", "Play Multimedia or Internet", address,
             recorded(Browser, {"--new-window", address})},
            {"address: ftp, to the browser", "Play Multimedia or Internet", ftp,
             recorded(Browser, {"--new-window", ftp})},
            {"exit windows: no option", "Exit Windows", "", {}},
            // Shows that the program reaches the fake logind at all.
            {"exit windows: shutdown", "Exit Windows", "Shutdown", {}, {"PowerOff"}},
            {"editor", "Display Quorvane Editor", "", {}, {}, "^Win Quorvane v1\\.3$"},
            {"about box", "Display About Box", "", {}, {}, "^About Win Quorvane v1\\.3$"},
            {"help", "Quorvane Help", "", {}, {}, "^Quorvane Help$"},
            {"empty the trash", "Empty Recycle Bin", "", {}},
            {"clear the recent documents", "Clear Recent Docs", "", {}},
        };
    }
    static constexpr int TypedCommand = 2;
    static constexpr int HttpCommand = 6;

    // Types as it stands, having none of "~+^%{}"; the last line ends, so cat passes it on.
    QString TypedTarget() const { return Filled(Hostile("@/k")) + "\n"; }

    void Start() {
        Program = std::make_unique<QProcess>();
        auto environment = QProcessEnvironment::systemEnvironment();
        // xdg-open's generic way, the same on every machine.
        for (const auto* name : {"BROWSER", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION"})
            environment.remove(name);
        Program->setProcessEnvironment(environment);
        Program->setWorkingDirectory(Canaries);
        Program->setProcessChannelMode(QProcess::ForwardedChannels);
        QElapsedTimer clock;
        clock.start();
        Program->start(Binary, {});
        ASSERT_TRUE(Program->waitForStarted());
        ASSERT_TRUE(WaitFor(InstanceAnswers));
        std::cout << "started in " << clock.elapsed() << " ms\n";
    }

    std::vector<qint64> Own() const {
        std::vector<qint64> own;
        for (const auto* process : {Program.get(), Typist.get()})
            if (process && process->state() != QProcess::NotRunning)
                own.push_back(process->processId());
        return own;
    }

    // True once everything the program started has ended; what still runs then is ended.
    bool AllEnded() {
        if (WaitFor([&] { return Strays(Own(), Program ? Program->processId() : 0).empty(); }))
            return true;
        for (const auto& stray : Strays(Own(), Program ? Program->processId() : 0)) {
            ADD_FAILURE() << "still running: " << stray.Name;
            ::kill(stray.Pid, SIGKILL);
        }
        WaitFor([&] { return Strays(Own(), Program ? Program->processId() : 0).empty(); });
        return false;
    }

    // Files the hostile pieces made; they are removed, so each case is judged alone.
    std::vector<std::string> TakeCanaries() const {
        std::vector<std::string> made;
        QDir folder(Canaries);
        for (const auto& name : folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                 QDir::Hidden | QDir::System)) {
            made.push_back(name.toStdString());
            folder.remove(name);
        }
        return made;
    }

    std::vector<TArguments> TakeRecords() const {
        std::vector<TArguments> records;
        QDir folder(Records);
        for (const auto& name : folder.entryList({"*.rec"}, QDir::Files)) {
            auto fields = ReadBytes(folder.filePath(name)).split('\0');
            fields.removeLast(); // after the last NUL
            TArguments arguments;
            for (const auto& field : fields)
                arguments.push_back(field.toStdString());
            records.push_back(arguments);
            folder.remove(name);
        }
        std::sort(records.begin(), records.end());
        return records;
    }

    // Presses a hot key, then the marker's: once its file exists the program has handled the
    // key (keys are handled in order), and once all it started has ended every effect is there.
    TOutcome Press(const QString& key, const QString& window = {}) {
        TOutcome outcome;
        Logind->Calls.clear();
        QFile::remove(Marker);
        QElapsedTimer clock;
        clock.start();
        EXPECT_TRUE(Xdotool({"key", key}));
        if (!window.isEmpty()) {
            QString shown;
            outcome.WindowShown =
                WaitFor([&] { return !(shown = VisibleWindow(window)).isEmpty(); });
            if (outcome.WindowShown) {
                EXPECT_TRUE(Xdotool({"windowactivate", "--sync", shown, "key", "alt+F4"}));
                EXPECT_TRUE(WaitFor([&] { return VisibleWindow(window).isEmpty(); }));
            }
        }
        EXPECT_TRUE(Xdotool({"key", "ctrl+alt+z"}));
        EXPECT_TRUE(WaitFor([&] { return QFile::exists(Marker); })) << "the program is stuck";
        const auto handled = clock.elapsed();
        EXPECT_TRUE(AllEnded());
        std::cout << key.toStdString() << ": handled in " << handled << " ms, all ended after "
                  << clock.elapsed() << " ms\n";
        // A call to logind sent before the marker's key has arrived by now.
        WaitFor([] { return false; }, 100);
        outcome.Records = TakeRecords();
        outcome.LogindCalls = Logind->Calls;
        EXPECT_EQ(TakeCanaries(), std::vector<std::string>{});
        EXPECT_TRUE(InstanceAnswers());
        return outcome;
    }

    static inline std::unique_ptr<TFakeLogind> Logind;
    std::optional<QTemporaryDir> Root;
    QString Canaries, Records, Marker, Folder, Tools, Recorder, Browser, Viewer, Document, Binary;
    std::unique_ptr<QProcess> Program;
    std::unique_ptr<QProcess> Typist;
};

TEST_F(X11Security, HotKeysRunOnlyTheirProgramsWithTheWordsAsWritten) {
    const auto rows = HotKeyRows();
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const auto& row = rows[index];
        SCOPED_TRACE(row.Name);
        const auto outcome = Press("ctrl+alt+" + Key(index), row.Window);
        EXPECT_EQ(outcome.Records, row.Records);
        EXPECT_EQ(outcome.LogindCalls, row.LogindCalls);
        EXPECT_EQ(outcome.WindowShown, !row.Window.isEmpty());
    }
    EXPECT_EQ(Program->state(), QProcess::Running);
}

TEST_F(X11Security, TheBrowserPathIsSplitIntoWordsAndNeverRunByAShell) {
    const auto address = HotKeyRows()[HttpCommand].Target;
    const auto recorded = [&](const QStringList& words) {
        TArguments arguments{Browser.toStdString()};
        for (const auto& word : words)
            arguments.push_back(Filled(word).toStdString());
        return std::vector<TArguments>{arguments};
    };
    const struct {
        const char* Name;
        QString Path;
        std::vector<TArguments> Records;
    } rows[] = {
        {"shell characters are plain words",
         ShellQuoted(Browser) + " --new-window " + OneLine(Hostile("@/b")),
         recorded(QStringList{"--new-window"} + HostileWords("@/b") + QStringList{address})},
        {"an unclosed quote runs nothing",
         ShellQuoted(Browser) + " 'never closed; touch @/open",
         {}},
        {"a program named by shell text", OneLine(Hostile("@/n")), {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        WriteBrowserPath(Filled(row.Path));
        EXPECT_EQ(Press("ctrl+alt+" + Key(HttpCommand)).Records, row.Records);
    }
}

TEST_F(X11Security, PlayKeysMessageTypesTheTargetAsTextAndRunsNothing) {
    const QString typed = Root->filePath("typed");
    Typist = std::make_unique<QProcess>();
    Typist->start("xterm", {"-class", "QuorvaneSecurityTyped", "-e", "sh", "-c",
                            "cat > " + ShellQuoted(typed)});
    ASSERT_TRUE(Typist->waitForStarted());
    QString window;
    ASSERT_TRUE(WaitFor([&] {
        window = RunTool("xdotool", {"search", "--onlyvisible", "--class", "QuorvaneSecurityTyped"})
                     .Output.trimmed();
        return !window.isEmpty() && QFile::exists(typed);
    }));
    ASSERT_TRUE(Xdotool({"windowactivate", "--sync", window}));

    auto message = QDBusMessage::createMethodCall(InstanceName, "/TfrmHotkeyEdit", InstanceName,
                                                  "SendMessage");
    message << WM_PLAYKEYS << WM_PLAYKEYS << TypedCommand;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(message);
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_EQ(reply.arguments().value(0).toInt(), 0);

    const QByteArray expected = TypedTarget().toUtf8();
    EXPECT_TRUE(WaitFor([&] { return ReadBytes(typed).size() >= expected.size(); }));
    EXPECT_EQ(ReadBytes(typed).toStdString(), expected.toStdString());
    EXPECT_TRUE(AllEnded());
    EXPECT_EQ(TakeCanaries(), std::vector<std::string>{});
}

// What no writer of the format makes: an exit option outside the table, and text where the
// format has an option number or nothing at all. The marker entry comes first, as what follows
// damage is not read.
TEST_F(X11Security, ADefinitionFileWithTextWhereTheFormatHasNoneRunsNothing) {
    const auto hostile = Filled(Hostile("@/c")).toStdString();
    const struct {
        const char* Name;
        int Action;
        std::function<void(TValueWriter&)> Target;
    } rows[] = {
        {"exit option past the table", 2, [](TValueWriter& w) { w.WriteInteger(3); }},
        {"exit option INT32_MAX", 2, [](TValueWriter& w) { w.WriteInteger(INT32_MAX); }},
        {"exit option as text", 2, [&](TValueWriter& w) { w.WriteString(hostile); }},
        {"editor with a target", 3, [&](TValueWriter& w) { w.WriteString(hostile); }},
        {"about box with a target", 4, [&](TValueWriter& w) { w.WriteString(hostile); }},
        {"help with a target", 5, [&](TValueWriter& w) { w.WriteString(hostile); }},
        {"empty the trash with a target", 6, [&](TValueWriter& w) { w.WriteString(hostile); }},
        {"clear recent documents with a target", 7,
         [&](TValueWriter& w) { w.WriteString(hostile); }},
    };
    const auto writeHotKey = [](TValueWriter& w, std::string_view key) {
        for (const bool modifier : {true, true, false, false})
            w.WriteBoolean(modifier);
        w.WriteInteger(KeyIndexOf(key));
        w.WriteBoolean(true);
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        ASSERT_TRUE(EndProgram(Program.get()));
        TValueWriter w;
        w.WriteString(DefinitionFileHeader);
        w.WriteListBegin();
        w.WriteString("Marker");
        w.WriteInteger(0);
        w.WriteString(("/usr/bin/touch " + Marker).toStdString());
        writeHotKey(w, "Z");
        w.WriteString(hostile);
        w.WriteInteger(row.Action);
        row.Target(w);
        writeHotKey(w, "Q");
        w.WriteListEnd();
        ASSERT_TRUE(WriteBytes(QString::fromStdString(DefinitionFileName(Binary.toStdString())),
                               QByteArray::fromStdString(w.Bytes())));
        Start();

        const auto outcome = Press("ctrl+alt+q");
        EXPECT_EQ(outcome.Records, std::vector<TArguments>{});
        EXPECT_EQ(outcome.LogindCalls, std::vector<std::string>{});
        EXPECT_TRUE(VisibleWindow("Quorvane").isEmpty());
    }
}

} // namespace

int main(int argc, char** argv) {
    // The program's logind is the test's fake on the private session bus, never the machine's.
    const QByteArray sessionBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (sessionBus.isEmpty() || !qEnvironmentVariable("XDG_DATA_HOME").contains("/quorvane-x11.")) {
        std::cerr << "run this under tests/x11/with-xserver\n";
        return 2;
    }
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", sessionBus);
    // What the program starts detached comes here when its first child ends, so the test can
    // wait for all of it to end.
    if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
        std::cerr << "cannot become a subreaper\n";
        return 2;
    }
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
