// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandexecution.h"

#include "fakeprofilefile.h"
#include "fakeprogramlauncher.h"
#include "fakerecentdocuments.h"
#include "fakesessionmanager.h"
#include "faketrash.h"

#include <QString>
#include <QtGlobal>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Runs commands of the form "action=target" through TCommandExecution with fakes for the launcher,
// session, trash, recent documents and profile file. Each test fills the command list, executes an
// entry by index and compares what the fakes recorded, which Journal gathers into one list of
// strings. The browser path takes part through the fake profile under this INI file name. Failures
// are observed as Qt warnings caught by a message handler.
const std::string IniFile = "/opt/quorvane/WinQuorvane.ini";

// Fills both owner roles with one object, so animation and window calls share one list and their
// order can be compared.
class TRecordingOwner : public TTrayIconStyleSwitch, public TProgramWindows {
public:
    void SwitchToAnimatedStyle() override {
        Calls.push_back("animate");
        // Calling an empty std::function throws, and most tests set no callback.
        if (OnAnimate)
            OnAnimate();
    }
    void ShowEditor() override { Calls.push_back("editor"); }
    void ShowAbout() override { Calls.push_back("about"); }
    void ShowHelpContents() override { Calls.push_back("help"); }
    std::vector<std::string> Calls;
    std::function<void()> OnAnimate;
};

// Global because Qt takes a plain function as message handler, which can't carry a pointer to the
// fixture.
std::vector<std::string> Warnings;

void RecordWarning(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // The category is a C string; comparing it with a string_view compares the text and not the
    // addresses.
    if (type == QtWarningMsg && context.category == std::string_view("quorvane.commands"))
        Warnings.push_back(message.toStdString());
}

class CommandExecutionTest : public ::testing::Test {
protected:
    void SetUp() override {
        Warnings.clear();
        FPrevious = qInstallMessageHandler(RecordWarning);
    }
    void TearDown() override { qInstallMessageHandler(FPrevious); }

    // Goes through the fake profile, where the execution reads the path, and not through
    // SetBrowserPath.
    void SetBrowser(const std::string& path) {
        Profile.WritePrivateProfileString("Browser", "Path", path, IniFile);
    }

    // Everything the command reached, the owner's calls first.
    std::vector<std::string> Journal() const {
        // Entries are grouped by service and not by time. {"animate", "start[...]"} therefore does
        // not say the animation came first; the order between services needs a test of its own.
        // Only the owner's own calls keep their true order among themselves.
        auto journal = Owner.Calls;
        for (const auto& words : Launcher.Started) {
            // Brackets show where words end: "[a b]" is one argument, "[a][b]" are two.
            std::string line = "start";
            for (const auto& word : words)
                line += "[" + word + "]";
            journal.push_back(line);
        }
        for (const auto& target : Launcher.Opened)
            journal.push_back("open[" + target + "]");
        for (const auto flags : Session.Calls)
            journal.push_back("exit " + std::to_string(flags));
        for (int i = 0; i < Trash.Emptied; ++i)
            journal.push_back("empty trash");
        for (int i = 0; i < Recent.Cleared; ++i)
            journal.push_back("clear recent");
        for (const auto& keys : Typed)
            journal.push_back("type[" + keys + "]");
        return journal;
    }

    TCommandList Commands;
    TRecordingOwner Owner;
    TFakeProgramLauncher Launcher;
    TFakeSessionManager Session;
    TFakeTrash Trash;
    TFakeRecentDocuments Recent;
    TFakeProfileFile Profile;
    std::vector<std::string> Typed;
    // Declared last, since its initializer uses the members above and they must be constructed
    // first. Owner is passed twice, once for each of its two roles.
    TCommandExecution Execution{Commands,
                                Owner,
                                Owner,
                                {Launcher, Session, Trash, Recent, Profile},
                                [this](const std::string& keys) {
                                    Typed.push_back(keys);
                                    // With this answer of 0, PlayCommandKeys is expected to return
                                    // true.
                                    return std::uint8_t{0};
                                },
                                IniFile};

private:
    QtMessageHandler FPrevious = nullptr;
};

// Browser is the raw text stored in the INI file, before it is split into words; Expected is
// compared with Journal.
struct TActionCase {
    const char* Command;
    const char* Browser;
    std::vector<std::string> Expected;
};

TEST_F(CommandExecutionTest, EachActionReachesItsService) {
    // These names count as existing program files. The first is then run whole in spite of its
    // blank, but with words added after it, or for "my browser" without a folder, the text is
    // still split at blanks.
    Launcher.ProgramFiles = {"/opt/my browser/run", "my browser"};
    // The text before '=' picks the action, the rest is its target. A target that can't be used,
    // such as an unclosed quote or "2=7", still animates but reaches no service, while an empty
    // command does nothing at all. For action 2 the numbers are mapped and not passed on: 0 gives
    // exit 1, 1 gives exit 0 and 2 gives exit 2. The URL is added as one last word after the
    // browser's words, so its blanks, quotes and "$(...)" stay literal. Windows open before the
    // animation.
    const std::vector<TActionCase> cases = {
        {"0=notepad.exe readme.txt", "", {"animate", "start[notepad.exe][readme.txt]"}},
        {"0=sh -c 'echo \"$HOME\" > out'", "", {"animate", "start[sh][-c][echo \"$HOME\" > out]"}},
        {"0=\"/opt/My App/run\" a\\ b", "", {"animate", "start[/opt/My App/run][a b]"}},
        {"0=\"unclosed", "", {"animate"}},
        {"0=   ", "", {"animate"}},
        {"0", "", {"animate"}},
        {"1=/home/me/My Letter.txt", "firefox", {"animate", "open[/home/me/My Letter.txt]"}},
        {"1=http://example.com/", "firefox", {"animate", "start[firefox][http://example.com/]"}},
        {"1=ftp://example.com/pub",
         "firefox -P 'my profile'",
         {"animate", "start[firefox][-P][my profile][ftp://example.com/pub]"}},
        {"1=http://example.com/a b?q=\"x\"&y='z';$(touch /tmp/x)",
         "\"/opt/my browser/run\"",
         {"animate",
          "start[/opt/my browser/run][http://example.com/a b?q=\"x\"&y='z';$(touch /tmp/x)]"}},
        // Only the exact lower-case prefixes select the browser.
        {"1=HTTP://example.com/", "firefox", {"animate", "open[HTTP://example.com/]"}},
        {"1=https://example.com/", "firefox", {"animate", "open[https://example.com/]"}},
        {"1=ftp:/example.com/", "firefox", {"animate", "open[ftp:/example.com/]"}},
        // No browser path: the desktop's default browser.
        {"1=http://example.com/", "", {"animate", "open[http://example.com/]"}},
        {"1=ftp://example.com/", "  ", {"animate", "open[ftp://example.com/]"}},
        {"1=http://example.com/", "'unclosed", {"animate"}},
        // A path with blanks is the program when it names one, unquoted as the INI file has it.
        {"1=http://example.com/",
         "/opt/my browser/run",
         {"animate", "start[/opt/my browser/run][http://example.com/]"}},
        {"1=http://example.com/",
         "/opt/no browser/run",
         {"animate", "start[/opt/no][browser/run][http://example.com/]"}},
        {"1=http://example.com/",
         "/opt/my browser/run --new-window",
         {"animate", "start[/opt/my][browser/run][--new-window][http://example.com/]"}},
        {"1=http://example.com/",
         "my browser",
         {"animate", "start[my][browser][http://example.com/]"}},
        {"2=0", "", {"animate", "exit 1"}},
        {"2=1", "", {"animate", "exit 0"}},
        {"2=2", "", {"animate", "exit 2"}},
        {"2=7", "", {"animate"}},
        {"2=-1", "", {"animate"}},
        {"2=x", "", {"animate"}},
        {"2=", "", {"animate"}},
        {"3=", "", {"editor", "animate"}},
        {"4=", "", {"about", "animate"}},
        {"5=", "", {"help", "animate"}},
        {"6=", "", {"animate", "empty trash"}},
        {"7=", "", {"animate", "clear recent"}},
        {"8=", "", {"animate"}},
        {"9=notepad.exe", "", {"animate"}},
        {"x=notepad.exe", "", {"animate"}},
        {"", "", {}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.Command);
        // One fixture serves all rows, so the records of the row before have to go first.
        Owner.Calls.clear();
        Launcher.Started.clear();
        Launcher.Opened.clear();
        Session.Calls.clear();
        Trash.Emptied = Recent.Cleared = 0;
        Commands.Clear();
        // A different command at index 0: if the wrong entry ran, "about" would show up in the
        // journal.
        Commands.Append("4=");
        Commands.Append(test.Command);
        // Written even when empty, which replaces the browser of the row before.
        SetBrowser(test.Browser);

        Execution.ExecuteCommand(1);

        EXPECT_EQ(Journal(), test.Expected);
    }
}

// The press is felt as the time until the program runs: nothing else comes first.
TEST_F(CommandExecutionTest, StartsTheProgramBeforeTheAnimation) {
    SetBrowser("firefox");
    for (const char* command :
         {"0=notepad.exe", "1=/home/me/letter.txt", "1=http://example.com/"}) {
        SCOPED_TRACE(command);
        Launcher.Started.clear();
        Launcher.Opened.clear();
        // A value the count can't reach here, so a run that never animates fails as well.
        std::size_t startedAtAnimation = 99;
        // Takes the count at the moment of the animation. Started covers programs and the browser,
        // Opened the targets handed to the desktop, so a single launch gives 1 either way.
        Owner.OnAnimate = [&] {
            startedAtAnimation = Launcher.Started.size() + Launcher.Opened.size();
        };
        Commands.Clear();
        Commands.Append(command);
        Execution.ExecuteCommand(0);
        EXPECT_EQ(startedAtAnimation, 1u);
    }
}

TEST_F(CommandExecutionTest, ReadsTheBrowserPathAtEveryExecution) {
    Commands.Append("1=http://example.com/");
    SetBrowser("first");
    Execution.ExecuteCommand(0);
    SetBrowser("second --new-window");
    Execution.ExecuteCommand(0);
    // The profile is read before the index matters, so this call adds a third read but starts
    // nothing.
    Execution.ExecuteCommand(5); // outside the list: read all the same

    EXPECT_EQ(Launcher.Started, (std::vector<std::vector<std::string>>{
                                    {"first", "http://example.com/"},
                                    {"second", "--new-window", "http://example.com/"}}));
    const TFakeProfileFile::TRead read{"Browser", "Path", IniFile, 1024};
    EXPECT_EQ(Profile.Reads, std::vector<TFakeProfileFile::TRead>(3, read));
    // The last value read stays in memory.
    EXPECT_EQ(Execution.BrowserPath(), "second --new-window");
}

TEST_F(CommandExecutionTest, IndexOutsideTheListDoesNothing) {
    Commands.Append("0=notepad.exe");
    // Below the list, just past its only entry, and far beyond it.
    for (const int index : {-1, 1, 1000}) {
        Execution.ExecuteCommand(index);
        EXPECT_FALSE(Execution.PlayCommandKeys(index)) << index;
    }
    EXPECT_EQ(Journal(), std::vector<std::string>{});
}

// The entries are played from last to first, so the journal also proves that the index is
// followed. "4=" has an empty target: the empty string is still passed on and counts as played.
TEST_F(CommandExecutionTest, PlayCommandKeysTypesTheTargetWhateverTheAction) {
    Commands.Append("0=notepad.exe");
    Commands.Append("4=");
    Commands.Append("1={ENTER}Hello");
    EXPECT_TRUE(Execution.PlayCommandKeys(2));
    EXPECT_TRUE(Execution.PlayCommandKeys(1));
    EXPECT_TRUE(Execution.PlayCommandKeys(0));
    EXPECT_EQ(Journal(),
              (std::vector<std::string>{"type[{ENTER}Hello]", "type[]", "type[notepad.exe]"}));
}

TEST_F(CommandExecutionTest, WriteBrowserPathLeavesTheMemoryToTheCaller) {
    // Memory and file start out different, so a write that also changed the memory would be
    // noticed.
    Execution.SetBrowserPath("old");
    const auto written = Execution.WriteBrowserPath("chromium --incognito");
    EXPECT_TRUE(written.Ok);
    // Section and key are looked up in another case than they were written, as INI names ignore
    // case. The null check comes first because the next line dereferences the result.
    ASSERT_NE(Profile.Find("browser", "PATH", IniFile), nullptr);
    EXPECT_EQ(*Profile.Find("browser", "PATH", IniFile), "chromium --incognito");
    EXPECT_EQ(Execution.BrowserPath(), "old");

    Profile.FailWrites = true;
    const auto failed = Execution.WriteBrowserPath("other");
    EXPECT_FALSE(failed.Ok);
    EXPECT_EQ(failed.Error, "Unable to write to " + IniFile);
    // A failed write leaves the earlier value in the file.
    EXPECT_EQ(*Profile.Find("Browser", "Path", IniFile), "chromium --incognito");
}

TEST_F(CommandExecutionTest, FailuresAreLogged) {
    Commands.Append("0=no-such-program");
    Commands.Append("6=");
    Launcher.Failure = "No such file or directory";
    // The trash reports failure through its result, the launcher through its error text; both must
    // end up in the log.
    Trash.Result = {false, "Trash/files/x: Permission denied"};
    Execution.ExecuteCommand(0);
    Execution.ExecuteCommand(1);
    // Checked with ASSERT, as the lines below index the list. The launch warning has to name the
    // program as well as the reason.
    ASSERT_EQ(Warnings.size(), 2u);
    EXPECT_NE(Warnings[0].find("no-such-program"), std::string::npos);
    EXPECT_NE(Warnings[0].find("No such file or directory"), std::string::npos);
    EXPECT_NE(Warnings[1].find("Permission denied"), std::string::npos);
}

// The last part of the base path is a file name and is replaced: "/opt/quorvane/quorvane" keeps
// "/opt/quorvane/" and gets the INI name.
TEST(IniFileNameTest, SitsBesideTheProgramBasePath) {
    EXPECT_EQ(IniFileName("/opt/quorvane/quorvane"), "/opt/quorvane/WinQuorvane.ini");
    EXPECT_EQ(IniFileName("/home/me/.config/quorvane/quorvane"),
              "/home/me/.config/quorvane/WinQuorvane.ini");
}

} // namespace
