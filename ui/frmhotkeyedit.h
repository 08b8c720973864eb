#pragma once

#include "animatedtrayicon.h"
#include "commandexecution.h"
#include "commandlist.h"
#include "helpviewer.h"
#include "hotkeyentry.h"
#include "messagewindows.h"
#include "syshotkey.h"
#include "traymenu.h"

#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

class QCheckBox;
class QDialog;
class THotKeyService;
class TKeyboard;
class TTrayService;

inline constexpr std::uint32_t WM_SHOWEDITOR = 0x0BD1;
inline constexpr std::uint32_t WM_PLAYKEYS = 0x0BD2;

// What the main window runs on; app/ hands in the real desktop, tests the fakes.
struct TfrmHotkeyEditServices {
    TMessageWindows& Windows;
    THotKeyService& HotKeys;
    TTrayService& Tray;
    TKeyboard& Keyboard;
    TCommandServices Commands;
    TKeyStringPlayer PlayKeys;
    // The base of the definition, INI and help file names.
    std::string ProgramBase;
};

// The main window: the hot key editor, hidden while the program sits in the tray. It owns the
// registrar, the tray icon and its menu, and the command list for the whole run.
class TfrmHotkeyEdit : public QWidget, public TTrayIconStyleSwitch, public TProgramWindows {
    Q_OBJECT

public:
    static constexpr int ClientWidth = 543;
    static constexpr int ClientHeight = 373;
    static constexpr int MinTrackWidth = 411;
    static constexpr int MinTrackHeight = 244;

    explicit TfrmHotkeyEdit(TfrmHotkeyEditServices services, QWidget* parent = nullptr);
    ~TfrmHotkeyEdit() override;

    // The private messages of other processes; Result 0 when acted on, -1 when ignored.
    void WindowProcedure(TMessage& message);

    void ShowEditor() override;
    void ShowAbout() override { ShowAboutBox(); }
    void ShowHelpContents() override;
    void SwitchToAnimatedStyle() override;
    void ShowAboutBox();
    // The about box is made after the main window and outlives it.
    void SetAboutBox(QDialog* aboutBox) { FAboutBox = aboutBox; }

    // The Exit command: ends the program once the close question lets it.
    void Exit();
    // Logout, kill or Ctrl+C: ends the program as Exit does, without asking.
    void Terminate();
    bool ExitRequested() const { return FExitRequested; }

    const TCommandList& Commands() const { return FCommands; }
    const std::vector<THotKeyEntry>& Entries() const { return FEntries; }
    TSysHotKey& HotKey() { return FHotKey; }
    TAnimatedTrayIcon& TrayIcon() { return FTrayIcon; }
    TTrayMenu& TrayMenu() { return FTrayMenu; }
    TCommandExecution& Execution() { return FExecution; }
    const std::string& DefinitionFile() const { return FDefinitionFile; }
    const QString& HelpFile() const { return FHelpFile; }
    THelpViewer& Help() { return FHelp; }

signals:
    // The close went through with the exit request set: the program ends.
    void Ending();

protected:
    // The editor's question about unapplied edits; false keeps the window open.
    virtual bool FormCloseQuery();

    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Reads the definition file into the editor's list.
    void LoadEntries();
    void ShowHelpContext();

    std::string FDefinitionFile;
    QString FHelpFile;
    THelpViewer FHelp;
    TTrayMenu FTrayMenu;
    TSysHotKey FHotKey;
    TAnimatedTrayIcon FTrayIcon;
    TCommandList FCommands;
    TCommandExecution FExecution;
    std::vector<THotKeyEntry> FEntries;
    QCheckBox* chkShowIcon;
    QDialog* FAboutBox = nullptr;
    bool FExitRequested = false;
};
