// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "activation.h"
#include "animatedtrayicon.h"
#include "commandexecution.h"
#include "commandlist.h"
#include "editrecovery.h"
#include "filestore.h"
#include "filewatcher.h"
#include "helpviewer.h"
#include "instanceservice.h"
#include "messagewindows.h"
#include "syshotkey.h"
#include "traymenu.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QDialog;
class TDesktopNotifications;
class TfrmAbout;
class TfrmHotkeyEdit;
class THotKeyService;
class TKeyboard;
class TTrayService;

// What the program runs on; app/ hands in the real desktop, tests the fakes.
struct TTrayProgramServices {
    TMessageWindows& Windows;
    THotKeyService& HotKeys;
    TTrayService& Tray;
    TKeyboard& Keyboard;
    TCommandServices Commands;
    TKeyStringPlayer PlayKeys;
    // The base of the definition, INI and help file names.
    std::string ProgramBase;
    // Where the definition file is written.
    TFileStore& Files;
    // Told of hot keys the desktop would not take; none: only stderr is.
    TDesktopNotifications* Notifications = nullptr;
};

// The running program: the hot keys, the tray icon and its menu, the commands and the
// answers to other processes, for the whole run. The editor is built the first time the user
// asks for it; until then the program holds no window.
class TTrayProgram : public QObject, public TTrayIconStyleSwitch, public TProgramWindows {
    Q_OBJECT

public:
    using TEditorMaker = std::function<std::unique_ptr<TfrmHotkeyEdit>(TTrayProgram&)>;

    // No maker: a plain editor without the conflict dialog.
    explicit TTrayProgram(TTrayProgramServices services, TEditorMaker makeEditor = {});
    ~TTrayProgram() override;

    // The private messages of other processes; Result 0 when acted on, -1 when ignored.
    void WindowProcedure(TMessage& message);
    // --activate: the command runs as if its hot key had fired. False for no such command.
    bool ActivateCommand(int index);

    void ShowEditor() override;
    void ShowAbout() override { ShowAboutBox(); }
    void ShowHelpContents() override;
    void SwitchToAnimatedStyle() override;
    void ShowAboutBox();
    // Shown instead of the about box the program makes on first use.
    void SetAboutBox(QDialog* aboutBox) { FAboutBox = aboutBox; }

    // The Exit command: ends the program once the editor's close question lets it.
    void Exit();
    // Logout, kill or Ctrl+C: ends the program as Exit does, without asking; unapplied edits
    // are kept for the next start.
    void Terminate();
    // Reads the definition and INI files again, as when they change on disk (SIGHUP).
    void ReloadFiles();
    // The desktop session is ending. Where the session manager lets the program ask, the close
    // question decides and false asks it to stop; otherwise the edits are kept as on Terminate.
    bool CommitSession(bool mayAsk);
    bool ExitRequested() const { return FExitRequested; }

    // Reads the definition file into the commands, the hot keys and the tray menu.
    void ActivateDefinitions();
    // Reads the definition file once, for the editor's list (when there is an editor) and the
    // activation pass.
    void ReloadDefinitions();

    // The editor, built on the first call.
    TfrmHotkeyEdit& Editor();
    // Null until the editor has been asked for.
    TfrmHotkeyEdit* BuiltEditor() const { return FEditor.get(); }

    const TCommandList& Commands() const { return FCommands; }
    TSysHotKey& HotKey() { return FHotKey; }
    THotKeyService& HotKeyService() { return FHotKeys; }
    TAnimatedTrayIcon& TrayIcon() { return FTrayIcon; }
    TTrayMenu& TrayMenu() { return FTrayMenu; }
    TCommandExecution& Execution() { return FExecution; }
    TFileStore& Files() { return FFiles; }
    TFileWatcher& FileWatcher() { return FFileWatcher; }
    TEditRecovery& Recovery() { return FRecovery; }
    const std::string& DefinitionFile() const { return FDefinitionFile; }
    const QString& HelpFile() const { return FHelpFile; }
    THelpViewer& Help() { return FHelp; }

signals:
    // The program ends.
    void Ending();

private:
    void ActivateDefinitions(const TLoadResult& read, std::string_view bytes);
    void ReportUnregisteredHotKeys(const std::vector<TUnregisteredHotKey>& refused);
    void ShowTrayIcon();
    void WatchFiles(const std::string& iniFile);
    void FileChanged(const QString& fileName);
    void OfferKeptEdits();

    std::string FDefinitionFile;
    QString FHelpFile;
    TFileStore& FFiles;
    THotKeyService& FHotKeys;
    TDesktopNotifications* FNotifications;
    TProgramLauncher& FLauncher;
    TSysHotKey FHotKey;
    TCommandList FCommands;
    TTrayMenu FTrayMenu;
    TAnimatedTrayIcon FTrayIcon;
    TCommandExecution FExecution;
    THelpViewer FHelp;
    TFileWatcher FFileWatcher;
    QString FIniFile;
    TEditRecovery FRecovery;
    TEditorMaker FMakeEditor;
    // After everything the editor reaches, so it goes first.
    std::unique_ptr<TfrmHotkeyEdit> FEditor;
    std::unique_ptr<TfrmAbout> FOwnAboutBox;
    QDialog* FAboutBox = nullptr;
    bool FExitRequested = false;
};
