// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "definitionfile.h"
#include "hotkeyconflict.h"
#include "hotkeyentry.h"

#include <QWidget>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QCheckBox;
class QComboBox;
class QFileDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolBar;
class QToolButton;
class QTreeWidgetItem;
class TBrowseEdit;
class TEntryList;
class TfrmHotkeyError;
class TTrayProgram;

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

// The hot key editor: the program's one window, built when first asked for and then hidden
// while the program sits in the tray. It edits the definition file of the program it is given.
class TfrmHotkeyEdit : public QWidget {
    Q_OBJECT

public:
    static constexpr int ClientWidth = 543;
    static constexpr int ClientHeight = 373;

    explicit TfrmHotkeyEdit(TTrayProgram& program, QWidget* parent = nullptr);
    ~TfrmHotkeyEdit() override;

    void ShowEditor();
    // Asks about conflicts and is the browser path dialog.
    void SetConflictDialog(TfrmHotkeyError* conflictDialog);
    // Answers the conflict questions instead of the conflict dialog.
    void SetConflictPrompter(THotKeyConflictPrompter* prompter) { FConflictPrompter = prompter; }
    // Answers the editor's questions instead of message boxes; nullptr restores them.
    void SetPrompter(TEditorPrompter* prompter);

    // The definition file changed on disk: read again once no dialog is open.
    void RequestReload();
    // Edits kept when the last run ended without asking: back into the editor if the user
    // wants them.
    void OfferKeptEdits(const std::vector<THotKeyEntry>& kept);
    // Unapplied edits go to the recovery file, for the next start.
    void KeepUnappliedEdits();
    // The desktop session is ending. Where the session manager lets the program ask, the close
    // question decides and false asks it to stop; otherwise the edits are kept.
    bool CommitSession(bool mayAsk);

    // The entries in row order.
    // The definition file as just read, into the list, with the steps before and after.
    void LoadEntries(const TLoadResult& read, std::string_view bytes);

    std::vector<THotKeyEntry> Entries() const;
    // The row the edit controls show and change; -1 only while there is none.
    int CurrentRow() const;
    bool Changed() const { return FChanged; }

signals:
    // The close went through with the program's exit request set: the program ends.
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

    // Reads the definition file into the editor's list.
    void ReadEntries();
    bool HasUnappliedEdits() const;
    void ShowKeptEntries(const std::vector<THotKeyEntry>& entries);
    // Writes the file; on success clears the changed flag and activates. False when not saved.
    bool ApplyChanges();
    void ShowHelpContext();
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

    TTrayProgram& FProgram;
    bool FReloadPending = false;
    TEditorMessageBoxes FMessageBoxes{this};
    TEditorPrompter* FPrompter = &FMessageBoxes;
    std::unique_ptr<THotKeyConflictDialogs> FConflictDialogs;
    THotKeyConflictPrompter* FConflictPrompter = nullptr;
    TfrmHotkeyError* FConflictDialog = nullptr;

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
