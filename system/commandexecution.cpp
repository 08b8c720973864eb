// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandexecution.h"

#include "commandline.h"
#include "decimaltext.h"
#include "hotkeyentry.h"
#include "logcategory.h"
#include "profilefile.h"
#include "programlauncher.h"
#include "recentdocuments.h"
#include "sessionmanager.h"
#include "trash.h"

#include <utility>

// Turns an entry of the command list into an action: its text is split into a number and a
// parameter, and the number picks the method that hands the parameter to a desktop service, or the
// window to show. Failures met on the way go to the log, not to the caller of ExecuteCommand. The
// browser path is the state that changes: ExecuteCommand rereads it from the INI file before it
// acts, and OpenWithBrowser uses it through BrowserWords. The list, tray icon, windows and
// services are held by reference, so they must outlive the object.
QUORVANE_LOGGING_CATEGORY(lcCommands, "quorvane.commands")

namespace {

constexpr std::string_view IniFileBaseName = "WinQuorvane.ini";

QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Just these two lower-case prefixes count; another target, such as a file path, is opened as a
// document.
bool GoesToBrowser(std::string_view target) {
    return target.starts_with("http://") || target.starts_with("ftp://");
}

} // namespace

std::string IniFileName(const std::string& programBasePath) {
    const auto slash = programBasePath.rfind('/');
    // The slash is kept, so "/opt/q/run" gives "/opt/q/WinQuorvane.ini"; a base path without a
    // slash gives the bare file name.
    const auto folder =
        slash == std::string::npos ? std::string() : programBasePath.substr(0, slash + 1);
    return folder + std::string(IniFileBaseName);
}

TCommandExecution::TCommandExecution(const TCommandList& commands, TTrayIconStyleSwitch& trayIcon,
                                     TProgramWindows& windows, TCommandServices services,
                                     TKeyStringPlayer playKeys, std::string iniFileName)
    : FCommands(commands), FTrayIcon(trayIcon), FWindows(windows), FServices(services),
      FPlayKeys(std::move(playKeys)), FIniFileName(std::move(iniFileName)) {}

void TCommandExecution::ExecuteCommand(int index) {
    // Stands before the index check, so the path is refreshed even for an index outside the list.
    ReadBrowserPath();
    if (!FCommands.Contains(index))
        return;
    const std::string& command = FCommands.Get(index);
    // A missing or empty command ends with the icon still, while one without an action code
    // animates it and leaves a warning.
    if (command.empty())
        return;
    const auto [code, param] = SplitCommand(command);
    const std::string target(param);
    if (code < 0) {
        FTrayIcon.SwitchToAnimatedStyle();
        qCWarning(lcCommands).noquote()
            << "command" << index << "has no action code:" << Text(command);
        return;
    }
    // The cast checks nothing: a number without a case, such as 12, lands in default, runs nothing
    // and still animates the icon.
    switch (static_cast<THotKeyAction>(code)) {
    case THotKeyAction::haExecuteProgram:
        RunCommandLine(index, target);
        break;
    case THotKeyAction::haPlayMultimedia:
        if (GoesToBrowser(target))
            OpenWithBrowser(index, target);
        else
            OpenDocument(index, target);
        break;
    case THotKeyAction::haExitWindows:
        ExitWindows(index, target);
        break;
    case THotKeyAction::haShowEditor:
        FWindows.ShowEditor();
        break;
    case THotKeyAction::haShowAbout:
        FWindows.ShowAbout();
        break;
    case THotKeyAction::haShowHelp:
        FWindows.ShowHelpContents();
        break;
    case THotKeyAction::haEmptyRecycleBin:
        EmptyRecycleBin();
        break;
    case THotKeyAction::haClearRecentDocs:
        ClearRecentDocuments();
        break;
    default:
        // 8 and 9 come only from a damaged or foreign definition file.
        break;
    }
    // After the action, so the program starts before the animation's first frame is drawn.
    FTrayIcon.SwitchToAnimatedStyle();
}

// Hands over the parameter alone, whatever the action number is. True tells that the index exists,
// not that the keys were played: the player's result code is not looked at.
bool TCommandExecution::PlayCommandKeys(int index) {
    if (!FCommands.Contains(index))
        return false;
    FPlayKeys(std::string(SplitCommand(FCommands.Get(index)).Param));
    return true;
}

// Overwrites the path in memory, so a value given to SetBrowserPath lasts until the next command
// unless it is also written to the INI file.
void TCommandExecution::ReadBrowserPath() {
    FBrowserPath = FServices.Profile.GetPrivateProfileString(BrowserSection, BrowserPathKey, "",
                                                             BrowserPathBufferSize, FIniFileName);
}

TOutcome TCommandExecution::WriteBrowserPath(const std::string& text) {
    const auto written = FServices.Profile.WritePrivateProfileString(BrowserSection, BrowserPathKey,
                                                                     text, FIniFileName);
    if (written.Ok)
        return written;
    // The detailed cause goes to the log; the caller gets a short message with the file's path.
    qCWarning(lcCommands).noquote() << "cannot save the browser path:" << Text(written.Error);
    return {false, "Unable to write to " + FIniFileName};
}

void TCommandExecution::ClearRecentDocuments() {
    if (const auto cleared = FServices.RecentDocuments.ClearRecentDocuments(); !cleared.Ok)
        qCWarning(lcCommands).noquote()
            << "cannot clear the recent documents:" << Text(cleared.Error);
}

void TCommandExecution::RunCommandLine(int index, const std::string& commandLine) {
    const auto words = SplitCommandLine(commandLine);
    if (!words) {
        qCWarning(lcCommands).noquote()
            << "command" << index << "has an unclosed quote:" << Text(commandLine);
        return;
    }
    // A line of blanks splits without error into no words at all, so this check is needed besides
    // the one for nullopt: the launcher must get at least a program name.
    if (words->empty()) {
        qCWarning(lcCommands) << "command" << index << "names no program";
        return;
    }
    if (const auto started = FServices.Launcher.StartProgram(*words); !started.Ok)
        qCWarning(lcCommands).noquote()
            << "cannot run" << Text(commandLine) << "-" << Text(started.Error);
}

// The address is one argument of its own after the browser's words: a shell never sees it, so
// blanks, quotes, ";" or "$(...)" in it reach the browser unchanged.
void TCommandExecution::OpenWithBrowser(int index, const std::string& address) {
    auto words = BrowserWords();
    if (!words) {
        qCWarning(lcCommands).noquote()
            << "the browser path has an unclosed quote:" << Text(FBrowserPath);
        return;
    }
    if (words->empty()) {
        OpenDocument(index, address);
        return;
    }
    // The path may carry options of its own: "run --tab" and an address give three words, with the
    // address last.
    words->push_back(address);
    if (const auto started = FServices.Launcher.StartProgram(*words); !started.Ok)
        qCWarning(lcCommands).noquote()
            << "cannot start the browser" << Text(words->front()) << "-" << Text(started.Error);
}

// The INI reader strips the quotes of Path="/opt/my browser/run", so a path with blanks reaches
// us bare: when the whole value is a program file, it is the program. Only a path with a slash
// is looked at, as the launcher looks a bare name up on PATH.
std::optional<std::vector<std::string>> TCommandExecution::BrowserWords() const {
    // Tried before splitting, which would turn "/opt/my browser/run" into the program "/opt/my"
    // with the argument "browser/run".
    if (FBrowserPath.find('/') != std::string::npos &&
        FServices.Launcher.IsProgramFile(FBrowserPath))
        return std::vector<std::string>{FBrowserPath};
    return SplitCommandLine(FBrowserPath);
}

void TCommandExecution::OpenDocument(int index, const std::string& target) {
    if (const auto opened = FServices.Launcher.OpenDocument(target); !opened.Ok)
        qCWarning(lcCommands).noquote()
            << "command" << index << "cannot open" << Text(target) << "-" << Text(opened.Error);
}

void TCommandExecution::ExitWindows(int index, const std::string& target) {
    const auto option = ParseDecimal(target);
    if (!option) {
        qCWarning(lcCommands).noquote()
            << "command" << index << "has no exit option number:" << Text(target);
        return;
    }
    // The number is an index into ExitWindowsOptions, so both bounds must hold before the cast: -1
    // would become a huge index. A number out of range is dropped without a log line, unlike text
    // that is no number.
    if (*option < 0 || *option >= ExitOptionCount)
        return;
    FServices.Session.ExitWindows(ExitWindowsOptions[static_cast<std::size_t>(*option)].Flags);
}

void TCommandExecution::EmptyRecycleBin() {
    if (const auto emptied = FServices.Trash.EmptyTrash(); !emptied.Ok)
        qCWarning(lcCommands).noquote() << "cannot empty the trash:" << Text(emptied.Error);
}
