#pragma once

#include "activation.h"
#include "animatedtrayicon.h"
#include "commandexecution.h"
#include "commandlist.h"
#include "editrecovery.h"
#include "filestore.h"
#include "filewatcher.h"
#include "helpviewer.h"
#include "hotkeyconflict.h"
#include "hotkeyentry.h"
#include "messagewindows.h"
#include "syshotkey.h"
#include "traymenu.h"

#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QDialog;
class QFileDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolBar;
class QToolButton;
class QTreeWidgetItem;
class TBrowseEdit;
class TDesktopNotifications;
class TEntryList;
class TfrmHotkeyError;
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
    // Where the definition file is written.
    TFileStore& Files;
    // Told of hot keys the desktop would not take; none: only stderr is.
    TDesktopNotifications* Notifications = nullptr;
};

enum class TSaveAnswer { Yes, No, Cancel };
enum class TReloadAnswer { Reload, KeepMine };

// The editor's own questions and reports, answered by the user in message boxes.
class TEditorPrompter {
public:
    virtual ~TEditorPrompter() = default;
    // Unapplied edits at a close: save, discard or stay.
    virtual TSaveAnswer AskSaveChanges() = 0;
    virtual void ReportSaveFailed(const std::string& fileName, const std::string& error) = 0;
    // The definition file changed on disk while edits are unapplied: take the file, or keep
    // the edits to write over it at the next Apply.
    virtual TReloadAnswer AskReloadChanged(const std::string& fileName) = 0;
    // Edits kept when the last run ended without asking: back into the editor, or dropped.
    virtual bool AskRestoreUnappliedEdits() = 0;
};

class TEditorMessageBoxes : public TEditorPrompter {
public:
    explicit TEditorMessageBoxes(QWidget* owner) : FOwner(owner) {}
    TSaveAnswer AskSaveChanges() override;
    void ReportSaveFailed(const std::string& fileName, const std::string& error) override;
    TReloadAnswer AskReloadChanged(const std::string& fileName) override;
    bool AskRestoreUnappliedEdits() override;

private:
    QWidget* FOwner;
};

// The main window: the hot key editor, hidden while the program sits in the tray. It owns the
// registrar, the tray icon and its menu, and the command list for the whole run.
class TfrmHotkeyEdit : public QWidget, public TTrayIconStyleSwitch, public TProgramWindows {
    Q_OBJECT

public:
    static constexpr int ClientWidth = 543;
    static constexpr int ClientHeight = 373;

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
    // Made after the about box; asks about conflicts and is the browser path dialog.
    void SetConflictDialog(TfrmHotkeyError* conflictDialog);
    // Answers the conflict questions instead of the conflict dialog.
    void SetConflictPrompter(THotKeyConflictPrompter* prompter) { FConflictPrompter = prompter; }
    // Answers the editor's questions instead of message boxes; nullptr restores them.
    void SetPrompter(TEditorPrompter* prompter);

    // The Exit command: ends the program once the close question lets it.
    void Exit();
    // Logout, kill or Ctrl+C: ends the program as Exit does, without asking; unapplied edits
    // are kept for the next start.
    void Terminate();
    // Reads the definition and INI files again, as when they change on disk (SIGHUP); the
    // definition file once no dialog is open.
    void ReloadFiles();
    // The desktop session is ending. Where the session manager lets the program ask, the close
    // question decides and false asks it to stop; otherwise the edits are kept as on Terminate.
    bool CommitSession(bool mayAsk);
    bool ExitRequested() const { return FExitRequested; }

    const TCommandList& Commands() const { return FCommands; }
    // The entries in row order.
    std::vector<THotKeyEntry> Entries() const;
    // The row the edit controls show and change; -1 only while there is none.
    int CurrentRow() const;
    bool Changed() const { return FChanged; }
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
    void CreateControls();
    void CreateToolbar(QWidget* panel);
    void CreateGroup();
    // Ctrl+N, Delete in the list, Ctrl+S and Esc; the shown entry follows the highlight.
    void CreateShortcuts();
    void PlaceWindow();
    void ConnectHandlers();

    // Reads the definition file into the editor's list, with the steps before and after.
    void LoadEntries();
    void ActivateDefinitions();
    void ReportUnregisteredHotKeys(const std::vector<TUnregisteredHotKey>& refused);
    bool HasUnappliedEdits() const;
    void KeepUnappliedEdits();
    void OfferKeptEdits();
    void ShowKeptEntries(const std::vector<THotKeyEntry>& entries);
    // Writes the file; on success clears the changed flag and activates. False when not saved.
    bool ApplyChanges();
    void ShowHelpContext();
    // Follows the files when another program changes them.
    void WatchFiles(const std::string& iniFile);
    void FileChanged(const QString& fileName);
    void RequestReload();
    // Unapplied edits are dropped only when the user says so.
    void ReloadWhenNoDialog();

    void lvwHotkeysClick();
    void ShowEntry();
    void UpdateTargetControls();
    void ComposeHotKey();
    void ShowHotKey();
    void ShowDesktopHotKey();
    void SetChanged(bool value);
    void edtDescriptionChange(const QString& text);
    void edtCommandLineChange(const QString& text);
    void be1Change(const QString& text);
    void chkActiveClick(bool checked);
    void cboActionsClick(int index);
    void cboParamsClick(int index);
    void chkCtrlClick();
    void ToolbarButton971Click();
    void ToolbarButton972Click();
    void btnApplyClick();
    void ToolbarButton974Click();
    void ToolbarButton973Click();
    void ToolbarButton976Click();

    std::string FDefinitionFile;
    QString FHelpFile;
    THelpViewer FHelp;
    TTrayMenu FTrayMenu;
    TSysHotKey FHotKey;
    TAnimatedTrayIcon FTrayIcon;
    TCommandList FCommands;
    TCommandExecution FExecution;
    TFileStore& FFiles;
    TFileWatcher FFileWatcher;
    QString FIniFile;
    bool FReloadPending = false;
    THotKeyService& FHotKeys;
    TDesktopNotifications* FNotifications;
    TEditRecovery FRecovery;
    TEditorMessageBoxes FMessageBoxes{this};
    TEditorPrompter* FPrompter = &FMessageBoxes;
    std::unique_ptr<THotKeyConflictDialogs> FConflictDialogs;
    THotKeyConflictPrompter* FConflictPrompter = nullptr;
    TfrmHotkeyError* FConflictDialog = nullptr;
    QDialog* FAboutBox = nullptr;
    bool FExitRequested = false;

    QTreeWidgetItem* FCurrent = nullptr;
    bool FLoading = false;
    bool FChanged = false;

    QToolBar* tbrEditor;
    QToolButton* btnApply;
    TEntryList* lvwHotkeys;
    QGroupBox* grpHotkey;
    QLineEdit* edtDescription;
    QComboBox* cboActions;
    QLabel* lblCommandLine;
    QComboBox* cboParams;
    TBrowseEdit* be1;
    TBrowseEdit* edtCommandLine;
    QLabel* lblHotkey;
    QCheckBox* chkShift;
    QCheckBox* chkCtrl;
    QCheckBox* chkAlt;
    QCheckBox* chkWin;
    QComboBox* cboHotkey;
    QCheckBox* chkActive;
    QCheckBox* chkShowIcon;
    QLabel* lblDesktopHotkey;
    QFileDialog* opdOpenFile;
};
