// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "commandlist.h"
#include "filestore.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TProgramLauncher;
class TSessionManager;
class TTrash;
class TRecentDocuments;
class TProfileFile;

// The tray icon's switch to its animated style; its owner sets the still picture back when the
// animation has played.
class TTrayIconStyleSwitch {
public:
    virtual ~TTrayIconStyleSwitch() = default;
    virtual void SwitchToAnimatedStyle() = 0;
};

// The program's own windows that commands can show.
class TProgramWindows {
public:
    virtual ~TProgramWindows() = default;
    virtual void ShowEditor() = 0;
    virtual void ShowAbout() = 0;
    virtual void ShowHelpContents() = 0;
};

// The desktop services the actions use.
struct TCommandServices {
    TProgramLauncher& Launcher;
    TSessionManager& Session;
    TTrash& Trash;
    TRecentDocuments& RecentDocuments;
    TProfileFile& Profile;
};

// Types a keystroke string into the focused window; returns the playback result code.
using TKeyStringPlayer = std::function<std::uint8_t(const std::string&)>;

inline constexpr std::string_view BrowserSection = "Browser";
inline constexpr std::string_view BrowserPathKey = "Path";
inline constexpr std::size_t BrowserPathBufferSize = 1024;

// "WinQuorvane.ini" in the folder of the program base path.
std::string IniFileName(const std::string& programBasePath);

// Carries out the commands of the command list, and types their targets as keystrokes.
class TCommandExecution {
public:
    TCommandExecution(const TCommandList& commands, TTrayIconStyleSwitch& trayIcon,
                      TProgramWindows& windows, TCommandServices services,
                      TKeyStringPlayer playKeys, std::string iniFileName);

    // Rereads the browser path first, so an edited INI file counts without a restart. An index
    // outside the list, an empty command or an action code outside 0..7 carries nothing out.
    // Without a browser path, http and ftp addresses go to the desktop's default browser.
    void ExecuteCommand(int index);
    // Types the target of the command at index; false, typing nothing, when there is none.
    bool PlayCommandKeys(int index);

    void ReadBrowserPath();
    // Leaves the in-memory browser path to the caller. On failure the error is
    // "Unable to write to " and the INI file's path.
    TOutcome WriteBrowserPath(const std::string& text);
    void ClearRecentDocuments();

    const std::string& BrowserPath() const { return FBrowserPath; }
    void SetBrowserPath(std::string path) { FBrowserPath = std::move(path); }
    const std::string& IniFile() const { return FIniFileName; }

private:
    void RunCommandLine(int index, const std::string& commandLine);
    void OpenWithBrowser(int index, const std::string& address);
    std::optional<std::vector<std::string>> BrowserWords() const;
    void OpenDocument(int index, const std::string& target);
    void ExitWindows(int index, const std::string& target);
    void EmptyRecycleBin();

    const TCommandList& FCommands;
    TTrayIconStyleSwitch& FTrayIcon;
    TProgramWindows& FWindows;
    TCommandServices FServices;
    TKeyStringPlayer FPlayKeys;
    std::string FIniFileName;
    std::string FBrowserPath;
};
