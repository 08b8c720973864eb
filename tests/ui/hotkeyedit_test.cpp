// SPDX-License-Identifier: GPL-3.0-or-later
// The tray program and its editor on the in-memory platform: the start, the private messages,
// the close rules, what it does with the tray icon, the tray menu and the hot keys, the editor.
#include "atomicfilestore.h"
#include "definitionfile.h"
#include "dialogs_modal.h"
#include "frmhotkeyedit.h"
#include "frmhotkeyerror.h"
#include "programfakes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>

namespace {

// Each test writes a definition file to a temporary folder, builds a TTrayProgram on fake
// services, drives it with key presses, tray clicks, messages or widget events, and then compares
// the form, the file, the fake registrations and the started commands. HotkeyEditTest covers the
// program and builds the editor only through Start; EditorTest adds scripted answers in place of
// the editor's questions. A fake key press only posts a message, so posted messages must be
// dispatched before its command has run. Editing takes the hot keys out of force until a save,
// discard or reload, which is why many tests check EntryCount.
constexpr int VkK = 0x4B, VkJ = 0x4A, VkL = 0x4C, VkN = 0x4E;

// A window whose close question gives the answer the test sets, or asks its own question.
class TAskingHotkeyEdit : public TfrmHotkeyEdit {
public:
    using TfrmHotkeyEdit::TfrmHotkeyEdit;
    bool Answer = true;
    // When set, the form's real question runs and reaches the prompter, and Answer is ignored.
    // Asked counts both kinds.
    bool OwnQuestion = false;
    int Asked = 0;

protected:
    bool FormCloseQuery() override {
        ++Asked;
        return OwnQuestion ? TfrmHotkeyEdit::FormCloseQuery() : Answer;
    }
};

// Writes through to the disk, or fails every write with the error set.
class TTestFileStore : public TAtomicFileStore {
public:
    // Writes counts attempts, so a failed one is included.
    TOutcome Replace(const std::string& path, std::string_view bytes) override {
        ++Writes;
        // Returns before the file is opened, so a failed write leaves the earlier contents whole.
        if (!FailWith.empty())
            return {false, FailWith};
        std::ofstream(path, std::ios::binary) << bytes;
        return {};
    }
    // Counts reads and otherwise leaves them to the real store; the count shows whether the
    // program reads the file more often than it needs to.
    TFileContents Read(const std::string& path, std::size_t limit) override {
        ++Reads;
        return TAtomicFileStore::Read(path, limit);
    }
    // Empty means that writes succeed. Otherwise this text is the error handed back, and the tests
    // expect to see it unchanged in the report.
    std::string FailWith;
    int Writes = 0;
    int Reads = 0;
};

// Each answer is fixed beforehand and each question has its own counter, so a test can tell that a
// question was not asked as well as how it was answered.
class TScriptedPrompter : public TEditorPrompter {
public:
    TSaveAnswer AskSaveChanges() override {
        ++Asked;
        return Answer;
    }
    void ReportSaveFailed(const std::string& fileName, const std::string& error) override {
        Failures.push_back({fileName, error});
    }
    TReloadAnswer AskReloadChanged(const std::string&) override {
        ++AskedReload;
        return ReloadAnswer;
    }
    // The cautious answer is the default: a close question that a test did not expect keeps the
    // window open and the edits in place.
    TSaveAnswer Answer = TSaveAnswer::Cancel;
    TReloadAnswer ReloadAnswer = TReloadAnswer::KeepMine;
    bool AskRestoreUnappliedEdits() override {
        ++AskedToRestore;
        return Restore;
    }
    bool Restore = false;
    int AskedToRestore = 0;
    int Asked = 0;
    int AskedReload = 0;
    std::vector<std::pair<std::string, std::string>> Failures;
};

class TScriptedConflicts : public THotKeyConflictPrompter {
public:
    // Entry is the row whose combination is wanted; the message names the row that would lose its
    // hot key, which can be another one.
    bool ConfirmConflict(const std::string& entry, const std::string& message) override {
        Conflicts.push_back({entry, message});
        return Continue;
    }
    void ReportRefused() override { ++Refused; }
    bool Continue = false;
    std::vector<std::pair<std::string, std::string>> Conflicts;
    int Refused = 0;
};

class HotkeyEditTest : public testing::Test, protected TProgramFakes {
protected:
    ~HotkeyEditTest() override {
        // The program goes first and takes its editor with it, so the sweep below cannot set off
        // the editor's close question. It closes other windows, such as help, that would be found
        // by the next test.
        Program.reset();
        for (QWidget* window : QApplication::topLevelWidgets())
            window->close();
    }

    // The names of the definition file and the ini file are both derived from this path, so all
    // files of a test stay in its temporary folder.
    std::string Base() const { return Dir.filePath("quorvane").toStdString(); }

    void WriteDefinitions(const std::vector<THotKeyEntry>& entries) {
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete before the program reads it.
        std::ofstream(DefinitionFileName(Base()), std::ios::binary)
            << EncodeDefinitionFile(entries);
    }

    // The usual file: two active commands (indexes 0 and 1) around an inactive entry.
    void WriteUsualDefinitions() {
        WriteDefinitions({
            {"Editor", "Execute Program", "gedit notes.txt", "Ctrl+Alt+K", "Yes"},
            {"Off", "Execute Program", "never", "Ctrl+Alt+L", "No"},
            {"Signature", "Execute Program", "Kind regards~", "Ctrl+Alt+J", "Yes"},
        });
    }

    // The program, with its editor built as the user would first ask for it.
    void Start() {
        // A test may have started the program already to look at it without an editor; then only
        // the editor is built here.
        if (!Program)
            StartWithoutEditor();
        // The cast is valid because the factory given to the program makes this class and no
        // other.
        Form = &static_cast<TAskingHotkeyEdit&>(Program->Editor());
    }
    void StartWithoutEditor() {
        Program = std::make_unique<TTrayProgram>(
            Services(Base(), Files,
                     [this](const std::string& keys) {
                         // Keystrokes are recorded instead of being sent to the desktop.
                         Typed.push_back(keys);
                         return std::uint8_t{0};
                     }),
            [](TTrayProgram& program) { return std::make_unique<TAskingHotkeyEdit>(program); });
    }

    TWindowHandle TrayWindow() { return Program->TrayIcon().WindowHandle(); }
    bool IconShown() { return Tray.Shown(TrayWindow()); }

    QTemporaryDir Dir;
    TTestFileStore Files;
    std::vector<std::string> Typed;
    // Declared after Files and Typed, which it uses, so it is destroyed before them.
    std::unique_ptr<TTrayProgram> Program;
    // Owned by the program.
    TAskingHotkeyEdit* Form = nullptr;
};

TEST_F(HotkeyEditTest, StartsHiddenWithFileActivatedIconShownAndBrowserPathRead) {
    WriteUsualDefinitions();
    // Written before the start, because the browser path is read then.
    Profile.WritePrivateProfileString("Browser", "Path", "firefox", IniFileName(Base()));
    Start();

    EXPECT_FALSE(Form->isVisible());
    EXPECT_FALSE(Program->ExitRequested());
    EXPECT_EQ(Form->windowTitle(), "Win Quorvane v1.3");
    // At the design's font: the design's size, resizable, never below the 411 x 244 minimum.
    EXPECT_EQ(Form->size(), QSize(543, 373));
    EXPECT_GE(Form->minimumSizeHint().width(), 411);
    EXPECT_GE(Form->minimumSizeHint().height(), 244);
    EXPECT_GT(Form->maximumSize().width(), 543);
    // The editor shows all three entries, but only the two active ones become commands. The
    // inactive entry takes no index, so command 1 is the third entry in the file.
    EXPECT_EQ(Form->Entries().size(), 3u);
    ASSERT_EQ(Program->Commands().Count(), 2);
    EXPECT_EQ(Program->Commands().Get(1), "0=Kind regards~");
    EXPECT_TRUE(Program->HotKey().Active());
    EXPECT_EQ(HotKeys.Registrations.size(), 2u);
    EXPECT_EQ(Program->Execution().BrowserPath(), "firefox");
    // Read once at start: every command rereads it.
    EXPECT_EQ(Profile.Reads.size(), 1u);

    ASSERT_TRUE(IconShown());
    EXPECT_EQ(Tray.Icon(TrayWindow()).Tip, "Win Quorvane v1.3");
    EXPECT_EQ(Program->TrayIcon().RepeatCount(), 1);
    EXPECT_EQ(Program->TrayIcon().PopupMenu(), &Program->TrayMenu());
    EXPECT_EQ(Program->TrayIcon().Style(), tsNormal);
    // One NIM_ADD with the stored settings, not a request per setting.
    ASSERT_EQ(Tray.NotifyCalls().size(), 1u);
    EXPECT_EQ(Tray.NotifyCalls()[0].Message, NIM_ADD);
}

TEST_F(HotkeyEditTest, StartsWithoutDefinitionFileWithNothingRegistered) {
    Start();
    EXPECT_EQ(Program->Commands().Count(), 0);
    EXPECT_TRUE(HotKeys.Registrations.empty());
    EXPECT_TRUE(IconShown());
    // With no commands the whole submenu disappears from the tray menu rather than opening empty.
    EXPECT_FALSE(Program->TrayMenu().findChild<QMenu*>("mnuHotKeys")->menuAction()->isVisible());
}

TEST_F(HotkeyEditTest, AnswersPrivateMessagesOnlyWithTheirOwnWParam) {
    WriteUsualDefinitions();
    Start();
    struct TCase {
        std::uint32_t Msg, WParam;
        std::int32_t LParam, Result;
        bool Shown;
        std::vector<std::string> Typed;
    };
    // Each message has its own WParam: 3025 shows the editor, 3026 plays a command, and either
    // number with the other message is refused. LParam is the command index; with two commands, 0
    // and 1 are valid.
    const TCase cases[] = {
        {WM_SHOWEDITOR, 0, 0, -1, false, {}},
        {WM_SHOWEDITOR, 3026, 0, -1, false, {}},
        {WM_PLAYKEYS, 0, 1, -1, false, {}},
        {WM_PLAYKEYS, 3025, 1, -1, false, {}},
        {WM_PLAYKEYS, 3026, 2, -1, false, {}}, // past the last command
        {WM_PLAYKEYS, 3026, -1, -1, false, {}},
        {WM_USER, 3025, 0, -1, false, {}},
        {WM_PLAYKEYS, 3026, 1, 0, false, {"Kind regards~"}},
        {WM_PLAYKEYS, 3026, 0, 0, false, {"gedit notes.txt"}},
        {WM_SHOWEDITOR, 3025, 0, 0, true, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Msg << " " << c.WParam << " " << c.LParam);
        // Hidden and cleared for each case, so that what is seen afterwards comes from this
        // message alone.
        Form->hide();
        Typed.clear();
        // The result starts at a value that no case expects, so a refused message must be given
        // its -1 and cannot pass by being left alone.
        TMessage message{c.Msg, c.WParam, c.LParam, 12345};
        Program->WindowProcedure(message);
        EXPECT_EQ(message.Result, c.Result);
        EXPECT_EQ(Form->isVisible(), c.Shown);
        EXPECT_EQ(Typed, c.Typed);
    }
}

TEST_F(HotkeyEditTest, ShowEditorRestoresAMinimisedWindow) {
    Start();
    Form->showMinimized();
    Form->ShowEditor();
    EXPECT_TRUE(Form->isVisible());
    // A minimised window already counts as visible in Qt, so this is the check that shows it was
    // restored.
    EXPECT_FALSE(Form->isMinimized());
}

TEST_F(HotkeyEditTest, HotKeyAndSubmenuItemExecuteTheirCommandAndAnimateTheIcon) {
    WriteDefinitions({
        {"Editor", "Execute Program", "gedit notes.txt", "Ctrl+Alt+K", "Yes"},
        {"Editor 2", "Execute Program", "kate", "Ctrl+Alt+J", "Yes"},
    });
    Start();
    ASSERT_TRUE(HotKeys.Press(MOD_CONTROL | MOD_ALT, VkJ));
    // The press has only queued a message to the program's window; the command runs when it is
    // dispatched.
    Windows.DispatchPosted();
    ASSERT_EQ(Launcher.Started.size(), 1u);
    EXPECT_EQ(Launcher.Started[0], std::vector<std::string>{"kate"});
    EXPECT_EQ(Program->TrayIcon().Style(), tsAnimated);

    auto* submenu = Program->TrayMenu().findChild<QMenu*>("mnuHotKeys");
    emit submenu->aboutToShow(); // as opening it does
    ASSERT_EQ(submenu->actions().size(), 2);
    submenu->actions()[0]->trigger();
    ASSERT_EQ(Launcher.Started.size(), 2u);
    // The command line is split at the space, so the launcher gets the program and its argument as
    // two strings.
    EXPECT_EQ(Launcher.Started[1], (std::vector<std::string>{"gedit", "notes.txt"}));
    // K is registered with Ctrl+Alt. Ctrl alone is another combination, so nobody takes the press.
    EXPECT_FALSE(HotKeys.Press(MOD_CONTROL, VkK));
}

TEST_F(HotkeyEditTest, TrayDoubleClickAndEditItemShowTheEditor) {
    Start();
    ASSERT_TRUE(Tray.DoubleClick(TrayWindow()));
    Windows.DispatchPosted();
    EXPECT_TRUE(Form->isVisible());

    Form->hide();
    Program->TrayMenu().findChild<QAction*>("mnuEdit")->trigger();
    EXPECT_TRUE(Form->isVisible());
}

TEST_F(HotkeyEditTest, ShowIconCheckBoxAddsAndRemovesTheIcon) {
    Start();
    Form->ShowEditor();
    auto* chkShowIcon = Form->findChild<QCheckBox*>("chkShowIcon");
    ASSERT_NE(chkShowIcon, nullptr);
    EXPECT_TRUE(chkShowIcon->isChecked());
    EXPECT_EQ(chkShowIcon->text(), "Show icon on Windows &taskbar");
    // The box acts at once: no Apply is needed for the icon to go or come back.
    chkShowIcon->click();
    EXPECT_FALSE(IconShown());
    EXPECT_FALSE(Program->TrayIcon().Active());
    chkShowIcon->click();
    EXPECT_TRUE(IconShown());
}

TEST_F(HotkeyEditTest, CloseHidesAndKeepsHotKeysAndIcon) {
    WriteUsualDefinitions();
    Start();
    QSignalSpy ending(Program.get(), &TTrayProgram::Ending);
    Form->ShowEditor();
    // The result is false although the window disappears: the close is refused and the form hides
    // itself, so the program goes on.
    EXPECT_FALSE(Form->close());
    EXPECT_FALSE(Form->isVisible());
    EXPECT_EQ(Form->Asked, 1);
    EXPECT_EQ(ending.count(), 0);
    EXPECT_TRUE(IconShown());
    EXPECT_EQ(HotKeys.Registrations.size(), 2u);
    EXPECT_FALSE(Program->ExitRequested());
}

TEST_F(HotkeyEditTest, ExitEndsOnlyWhenTheCloseQuestionLetsIt) {
    Start();
    QSignalSpy ending(Program.get(), &TTrayProgram::Ending);
    Form->ShowEditor();
    // The refusal is set before Exit, so the question is asked once and the window stays.
    Form->Answer = false;
    Program->TrayMenu().findChild<QAction*>("mnuExit")->trigger();
    EXPECT_EQ(Form->Asked, 1);
    EXPECT_EQ(ending.count(), 0);
    EXPECT_TRUE(Form->isVisible());
    EXPECT_TRUE(Program->ExitRequested()); // never cleared

    // The exit request stays: the next close by any means ends the program.
    Form->Answer = true;
    EXPECT_TRUE(Form->close());
    EXPECT_EQ(ending.count(), 1);
    EXPECT_FALSE(Form->isVisible());
}

TEST_F(HotkeyEditTest, ExitFromTheHiddenWindowEnds) {
    Start();
    QSignalSpy ending(Program.get(), &TTrayProgram::Ending);
    // No window is on screen, yet the exit request must still go through to Ending.
    Program->Exit();
    EXPECT_EQ(ending.count(), 1);
}

TEST_F(HotkeyEditTest, TerminateEndsWithoutAsking) {
    Start();
    QSignalSpy ending(Program.get(), &TTrayProgram::Ending);
    Form->ShowEditor();
    // Would stop the end if the question were asked; Terminate has to go past it.
    Form->Answer = false;
    Program->Terminate();
    EXPECT_EQ(Form->Asked, 0);
    EXPECT_EQ(ending.count(), 1);
    EXPECT_FALSE(Form->isVisible());
}

// Until the user asks for it there is no editor, no file dialog and no about box: hot keys,
// messages, --activate, a reload and the end all go without them.
TEST_F(HotkeyEditTest, RunsWithoutBuildingTheEditorUntilItIsAskedFor) {
    WriteUsualDefinitions();
    StartWithoutEditor();
    // Lets anything that the start has queued run first, so a window built late would be caught as
    // well.
    QCoreApplication::processEvents();
    auto noWindowBuilt = [] {
        // Looks at all widgets, not just top-level or visible ones, so a dialog that was built but
        // never shown is found too.
        for (QWidget* widget : QApplication::allWidgets())
            if (qobject_cast<TfrmHotkeyEdit*>(widget) || qobject_cast<QDialog*>(widget))
                return false;
        return true;
    };
    EXPECT_TRUE(noWindowBuilt());
    EXPECT_TRUE(IconShown());

    ASSERT_TRUE(HotKeys.Press(MOD_CONTROL | MOD_ALT, VkK));
    Windows.DispatchPosted();
    ASSERT_EQ(Launcher.Started.size(), 1u);
    EXPECT_EQ(Launcher.Started[0], (std::vector<std::string>{"gedit", "notes.txt"}));
    TMessage playKeys{WM_PLAYKEYS, 3026, 1, 12345};
    Program->WindowProcedure(playKeys);
    EXPECT_EQ(playKeys.Result, 0);
    EXPECT_EQ(Typed, std::vector<std::string>{"Kind regards~"});
    EXPECT_TRUE(Program->ActivateCommand(0));
    EXPECT_EQ(Launcher.Started.size(), 2u);
    // There are two commands, so index 2 is one past the last and is refused without starting
    // anything.
    EXPECT_FALSE(Program->ActivateCommand(2));

    WriteDefinitions({{"Read", "Execute Program", "again", "Ctrl+Alt+N", "Yes"}});
    // The new file has one entry on N, so after the reload N answers and K no longer does.
    Program->ReloadFiles();
    EXPECT_EQ(Program->HotKey().EntryCount(), 1);
    EXPECT_TRUE(HotKeys.Press(MOD_CONTROL | MOD_ALT, VkN));
    EXPECT_FALSE(HotKeys.Press(MOD_CONTROL | MOD_ALT, VkK));
    // Without an editor there are no edits to ask about, so the session end is agreed to at once.
    EXPECT_TRUE(Program->CommitSession(true));
    EXPECT_TRUE(noWindowBuilt());

    TMessage showEditor{WM_SHOWEDITOR, 3025, 0, 12345};
    Program->WindowProcedure(showEditor);
    EXPECT_EQ(showEditor.Result, 0);
    // BuiltEditor only reports an editor that exists, whereas Editor would build one and defeat
    // the test.
    ASSERT_NE(Program->BuiltEditor(), nullptr);
    EXPECT_TRUE(Program->BuiltEditor()->isVisible());
    // The editor was built after the reload, so it must show the new file and not the one read at
    // the start.
    EXPECT_EQ(Program->BuiltEditor()->Entries().at(0).Description, "Read");
}

TEST_F(HotkeyEditTest, ExitAndTerminateEndWithoutBuildingTheEditor) {
    for (const bool terminate : {false, true}) {
        SCOPED_TRACE(terminate);
        StartWithoutEditor();
        QSignalSpy ending(Program.get(), &TTrayProgram::Ending);
        if (terminate)
            Program->Terminate();
        else
            Program->TrayMenu().findChild<QAction*>("mnuExit")->trigger();
        EXPECT_EQ(ending.count(), 1);
        EXPECT_TRUE(Program->ExitRequested());
        EXPECT_EQ(Program->BuiltEditor(), nullptr);
        // No editor means no edits, so no file of unapplied edits may appear beside the definition
        // file.
        EXPECT_FALSE(
            QFile::exists(QString::fromStdString(DefinitionFileName(Base()) + ".unapplied")));
    }
}

TEST_F(HotkeyEditTest, EndingReleasesHotKeysAndRemovesIcon) {
    WriteUsualDefinitions();
    Start();
    // The handle is read beforehand, because the tray icon that knows it is gone after the reset.
    const TWindowHandle trayWindow = TrayWindow();
    ASSERT_EQ(HotKeys.Registrations.size(), 2u);
    Program.reset();
    EXPECT_TRUE(HotKeys.Registrations.empty());
    EXPECT_FALSE(Tray.Shown(trayWindow));
}

TEST_F(HotkeyEditTest, AboutItemShowsTheAboutBoxModally) {
    Start();
    QDialog about;
    Program->SetAboutBox(&about);
    bool wasModal = false;
    // Showing the box blocks in its own event loop. The timer is queued beforehand so that it
    // fires inside that loop, looks at the box and closes it.
    QTimer::singleShot(0, &about, [&] {
        wasModal = about.isVisible() && about.isModal();
        about.reject();
    });
    Program->TrayMenu().findChild<QAction*>("mnuAbout")->trigger();
    EXPECT_TRUE(wasModal);
    EXPECT_FALSE(about.isVisible());
}

// Only visible windows count here, so a help window that was hidden earlier is not taken for one
// just opened.
QTextBrowser* HelpWindow(const QString& name) {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == name && window->isVisible())
            return qobject_cast<QTextBrowser*>(window);
    return nullptr;
}

TEST_F(HotkeyEditTest, HelpItemOpensContentsAndF1OpensTheEditorTopicInEditWnd) {
    std::ofstream(Dir.filePath("quorvane.html").toStdString())
        << "<html><body><h1>Contents</h1><p>x</p><a name=\"context-3\"></a><h2>Editor</h2>"
           "</body></html>";
    Start();
    Program->TrayMenu().findChild<QAction*>("mnuHelp")->trigger();
    EXPECT_NE(HelpWindow("main"), nullptr);
    // The contents use the main window alone; the editor's topic gets a second window later.
    EXPECT_EQ(HelpWindow("EditWnd"), nullptr);

    Form->ShowEditor();
    auto* chkShowIcon = Form->findChild<QCheckBox*>("chkShowIcon");
    chkShowIcon->setFocus();
    // Sent to a child control with Ctrl held, so the key must work from a field inside the form
    // and not only as a bare F1.
    QTest::keyClick(chkShowIcon, Qt::Key_F1, Qt::ControlModifier);
    QTextBrowser* topic = HelpWindow("EditWnd");
    ASSERT_NE(topic, nullptr);
    EXPECT_TRUE(topic->toPlainText().contains("Editor"));
}

// The editor side: a shown window on the usual file, its questions answered by the test.
class EditorTest : public HotkeyEditTest {
protected:
    void Open() {
        Start();
        // Lets the form's own close question run, so that the scripted prompter receives it in
        // place of a message box.
        Form->OwnQuestion = true;
        Form->SetPrompter(&Prompter);
        // Both prompters are in place before the window is shown, so no question can open a real
        // dialog and block the test.
        Form->SetConflictPrompter(&Conflicts);
        Form->ShowEditor();
    }

    template <typename T> T* Child(const char* name) {
        // The lookup is by object name and type together: a control with the right name but
        // another type is not found.
        auto* child = Form->findChild<T*>(name);
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    QTreeWidget* List() { return Child<QTreeWidget>("lvwHotkeys"); }
    QLineEdit* Description() { return Child<QLineEdit>("edtDescription"); }
    QCheckBox* Box(const char* name) { return Child<QCheckBox>(name); }
    QComboBox* Combo(const char* name) { return Child<QComboBox>(name); }
    // Asks whether the control itself was hidden, so the answer is the same when the form around
    // it is not on screen.
    bool Shown(const char* name) { return !Child<QWidget>(name)->isHidden(); }
    bool ApplyEnabled() { return Child<QToolButton>("btnApply")->isEnabled(); }
    QString GroupCaption() { return Child<QGroupBox>("grpHotkey")->title(); }

    void ClickRow(int row) {
        QTreeWidget* list = List();
        // Item rectangles are in viewport coordinates, so the click goes to the viewport and not
        // to the list widget.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->topLevelItem(row)).center());
    }
    // What a user's choice in the drop-down list does: the index, then the activation.
    void Choose(const char* combo, const QString& text) {
        QComboBox* box = Combo(combo);
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt keeps for choices made by the user, so
        // the signal is sent by hand.
        emit box->activated(index);
    }

    THotKeyEntry Current() { return Form->Entries().at(Form->CurrentRow()); }
    std::vector<std::string> Descriptions() {
        std::vector<std::string> descriptions;
        for (const THotKeyEntry& entry : Form->Entries())
            descriptions.push_back(entry.Description);
        return descriptions;
    }
    std::string FileBytes() {
        // Reads through a store of its own, so that looking at the file does not raise the count
        // in Files.Reads.
        return TAtomicFileStore().Read(DefinitionFileName(Base()), MaxDefinitionFileSize).Bytes;
    }
    // The edits kept beside the definition file, if any.
    std::optional<std::string> KeptBytes() {
        const TFileContents kept = TAtomicFileStore().Read(
            DefinitionFileName(Base()) + ".unapplied", MaxDefinitionFileSize);
        // A missing file gives nullopt, which differs from a file that exists and is empty.
        if (kept.Status != TReadStatus::Read)
            return std::nullopt;
        return kept.Bytes;
    }
    // The current row is the list's one selected row and its keyboard row.
    void ExpectCurrentSelected() {
        QTreeWidget* list = List();
        ASSERT_GE(Form->CurrentRow(), 0);
        QTreeWidgetItem* current = list->topLevelItem(Form->CurrentRow());
        EXPECT_EQ(list->selectedItems(), QList<QTreeWidgetItem*>{current});
        EXPECT_EQ(list->currentItem(), current);
    }

    // Already in display order, so a row number in the list equals the position in this vector
    // until a description changes.
    const std::vector<THotKeyEntry> Usual = {
        {"Editor", "Execute Program", "gedit notes.txt", "Ctrl+Alt+K", "Yes"},
        {"Off", "Execute Program", "never", "Ctrl+Alt+L", "No"},
        {"Signature", "Execute Program", "Kind regards~", "Ctrl+Alt+J", "Yes"},
    };
    TScriptedPrompter Prompter;
    TScriptedConflicts Conflicts;
};

// The design's controls in its arrangement, placed by layouts: at the design's 8-point font the
// window opens at the design's size, and it grows with the list taking the room.
TEST_F(EditorTest, ControlsStandInTheDesignsArrangement) {
    Open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form));
    EXPECT_EQ(Form->size(), QSize(543, 373));
    EXPECT_LE(Form->minimumSize().width(), 543);
    EXPECT_LE(Form->minimumSize().height(), 373);
    // Maps each control into the form's coordinates. Controls inside the group or the toolbar
    // could not be compared with others by their own positions.
    const auto place = [&](const char* name) {
        QWidget* widget = Child<QWidget>(name);
        return QRect(widget->mapTo(Form, QPoint(0, 0)), widget->size());
    };
    EXPECT_EQ(place("tbrEditor").height(), 54);
    EXPECT_LT(place("tbrEditor").bottom(), place("lvwHotkeys").top());
    EXPECT_LT(place("lvwHotkeys").bottom(), place("grpHotkey").top());
    // A QRect's bottom is its last row of pixels, so a group that reaches the window's edge at
    // height 373 ends at 372.
    EXPECT_EQ(place("grpHotkey").bottom(), Form->height() - 1);
    const char* buttons[] = {"ToolbarButton971", "ToolbarButton972", "btnApply",
                             "ToolbarButton974", "ToolbarButton973", "ToolbarButton976"};
    for (std::size_t i = 0; i < std::size(buttons); ++i) {
        EXPECT_EQ(place(buttons[i]).size(), QSize(50, 50)) << buttons[i];
        if (i > 0) {
            // The step between buttons is 56 pixels: 50 for the button and 6 for the gap.
            EXPECT_EQ(place(buttons[i]).left() - place(buttons[i - 1]).left(), 56) << buttons[i];
        }
    }
    // Row by row: each label left of its control and level with it.
    const std::pair<const char*, const char*> rows[] = {
        {"lblDescription", "edtDescription"},
        {"lblAction", "cboActions"},
        {"lblCommandLine", "edtCommandLine"},
        {"lblHotkey", "chkShift"},
    };
    // Carries the bottom of the previous control, so each row must start below the whole of the
    // one before, and the first below the top of the group.
    int above = place("grpHotkey").top();
    for (const auto& [label, control] : rows) {
        EXPECT_LT(place(label).right(), place(control).left()) << label;
        EXPECT_NEAR(place(label).center().y(), place(control).center().y(), 2) << label;
        EXPECT_GT(place(control).top(), above) << control;
        above = place(control).bottom();
    }
    const char* hotkeyRow[] = {"chkShift", "chkCtrl", "chkAlt", "chkWin", "cboHotkey", "chkActive"};
    for (std::size_t i = 1; i < std::size(hotkeyRow); ++i) {
        EXPECT_GT(place(hotkeyRow[i]).left(), place(hotkeyRow[i - 1]).right()) << hotkeyRow[i];
        EXPECT_NEAR(place(hotkeyRow[i]).center().y(), place("chkShift").center().y(), 3);
    }
    EXPECT_GT(place("chkShowIcon").top(), place("chkShift").bottom());
    EXPECT_EQ(place("chkShowIcon").left(), place("lblHotkey").left());

    // Resizable: the extra room goes to the list.
    const QRect listPlace = place("lvwHotkeys");
    const QRect groupPlace = place("grpHotkey");
    Form->resize(743, 573);
    // Gives the layouts a chance to follow the new size before positions are read.
    QApplication::processEvents();
    EXPECT_EQ(Form->size(), QSize(743, 573));
    // The window grew by 200 in both directions, from 543 x 373 to 743 x 573, and the list must
    // take up all of it.
    EXPECT_EQ(place("lvwHotkeys").size(), listPlace.size() + QSize(200, 200));
    EXPECT_EQ(place("grpHotkey").height(), groupPlace.height());

    struct TLabel {
        const char* Name;
        QString Text;
        const char* Buddy;
    };
    // The buddy is the control that the label's shortcut letter reaches. For Hotkey it is chkCtrl,
    // although chkShift stands first in that row.
    const TLabel labels[] = {
        {"lblDescription", "&Description:", "edtDescription"},
        {"lblAction", "A&ction:", "cboActions"},
        {"lblCommandLine", "Co&mmandline:", "edtCommandLine"},
        {"lblHotkey", "&Hotkey:", "chkCtrl"},
    };
    for (const TLabel& label : labels) {
        auto* widget = Child<QLabel>(label.Name);
        EXPECT_EQ(widget->text(), label.Text);
        EXPECT_EQ(widget->buddy(), Child<QWidget>(label.Buddy)) << label.Name;
    }
    EXPECT_EQ(Box("chkActive")->text(), "H&otkey is active");
    EXPECT_EQ(Combo("cboActions")->count(), 8);
    EXPECT_EQ(Combo("cboActions")->itemText(7), "Clear Recent Docs");
    EXPECT_EQ(Combo("cboParams")->currentText(), "Shutdown");
    EXPECT_EQ(Combo("cboHotkey")->count(), 95);

    // The focus chain follows what the eye sees: the buttons, the list, the group row by row.
    std::vector<std::string> chain;
    QWidget* first = Child<QWidget>("ToolbarButton971");
    QWidget* w = first;
    // Goes round the chain once, starting button included. The limit of 40 ends the walk if the
    // chain does not lead back to the start.
    do {
        if (w->focusPolicy() & Qt::TabFocus)
            chain.push_back(w->objectName().toStdString());
        w = w->nextInFocusChain();
    } while (w != first && chain.size() < 40);
    // cboParams and be1 appear although they may be hidden at the time: the walk asks for the
    // focus policy and not for visibility.
    EXPECT_EQ(chain, (std::vector<std::string>{
                         "ToolbarButton971", "ToolbarButton972", "btnApply", "ToolbarButton974",
                         "ToolbarButton973", "ToolbarButton976", "lvwHotkeys", "edtDescription",
                         "cboActions", "cboParams", "be1", "edtCommandLine", "chkShift", "chkCtrl",
                         "chkAlt", "chkWin", "cboHotkey", "chkActive", "chkShowIcon"}));

    auto* toolbar = Child<QToolBar>("tbrEditor");
    EXPECT_EQ(toolbar->windowTitle(), "Quorvane");
    EXPECT_EQ(Form->font().pointSize(), 8);
    EXPECT_FALSE(toolbar->isMovable());
    QTreeWidget* list = List();
    ASSERT_EQ(list->columnCount(), 5);
    const std::pair<QString, int> columns[] = {
        {"Description", 145}, {"Action", 100}, {"Target", 130}, {"Hotkey", 90}, {"Active", 50}};
    for (int column = 0; column < 5; ++column) {
        EXPECT_EQ(list->headerItem()->text(column), columns[column].first);
        EXPECT_EQ(list->columnWidth(column), columns[column].second);
    }
    // The list keeps its own order by description, so a click on a header must not sort it
    // differently.
    EXPECT_FALSE(list->header()->sectionsClickable());
    EXPECT_EQ(list->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);

    auto* dialog = Child<QFileDialog>("opdOpenFile");
    EXPECT_EQ(dialog->windowTitle(), "Select Program to Run");
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(dialog->nameFilters(),
              (QStringList{"All Files (*)", "Program Files (*.exe *.com)", "Batch Files (*.bat)",
                           "Multimedia Files (*.wav *.mp3 *.mpg *.avi *.mid *.m3u)"}));
    EXPECT_EQ(dialog->selectedNameFilter(), "All Files (*)");
}

TEST_F(EditorTest, StartSelectsTheFirstFileRowAndFollowsItIntoTheSortedList) {
    WriteDefinitions({
        {"banana", "Execute Program", "b", "", "Yes"},
        {"Banana", "Execute Program", "B", "", "Yes"},
        {"apple", "Display About Box", "", "Ctrl+Shift+Win+F5", "No"},
        {"Apple", "Execute Program", "A", "", "Yes"},
    });
    Open();
    // Sorting puts equal words next to each other with the lower-case one first.
    EXPECT_EQ(Descriptions(), (std::vector<std::string>{"apple", "Apple", "banana", "Banana"}));
    // The first entry in the file moves from position 0 to row 2 and stays current: the selection
    // follows the entry and not the row number.
    EXPECT_EQ(Current().Description, "banana");
    ExpectCurrentSelected();
    EXPECT_EQ(Description()->text(), "banana");
    EXPECT_EQ(GroupCaption(), "Edit hotkey");
    // Sorting on load does not count as an edit, so there is nothing to apply.
    EXPECT_FALSE(Form->Changed());
    EXPECT_FALSE(ApplyEnabled());

    ClickRow(0);
    EXPECT_EQ(Form->CurrentRow(), 0);
    EXPECT_EQ(Combo("cboActions")->currentText(), "Display About Box");
    // The text "Ctrl+Shift+Win+F5" is taken apart into three ticked boxes and the key in the
    // drop-down list.
    EXPECT_TRUE(Box("chkCtrl")->isChecked() && Box("chkShift")->isChecked() &&
                Box("chkWin")->isChecked());
    EXPECT_FALSE(Box("chkAlt")->isChecked());
    EXPECT_EQ(Combo("cboHotkey")->currentText(), "F5");
    EXPECT_FALSE(Box("chkActive")->isChecked());
    EXPECT_FALSE(Form->Changed());
}

TEST_F(EditorTest, FirstStartWithoutAFileHoldsOneNewEntryReadyToApply) {
    Open();
    EXPECT_EQ(Form->Entries(), (std::vector<THotKeyEntry>{{"", "Execute Program", "", "", "Yes"}}));
    EXPECT_EQ(Form->CurrentRow(), 0);
    ExpectCurrentSelected();
    // The fresh entry is not in a file yet, so it counts as a change from the start.
    EXPECT_TRUE(Form->Changed());
    EXPECT_TRUE(ApplyEnabled());
    EXPECT_EQ(GroupCaption(), "Add hotkey");
    EXPECT_TRUE(Shown("edtCommandLine"));
    EXPECT_FALSE(Shown("be1") || Shown("cboParams"));
    EXPECT_EQ(Child<QLabel>("lblCommandLine")->text(), "Co&mmandline:");
    for (const char* name : {"chkCtrl", "chkAlt", "chkShift", "chkWin"})
        EXPECT_FALSE(Box(name)->isChecked()) << name;
    // No key is chosen, which differs from showing the first key in the list.
    EXPECT_EQ(Combo("cboHotkey")->currentIndex(), -1);
    EXPECT_TRUE(Box("chkActive")->isChecked());
}

TEST_F(EditorTest, TypingADescriptionMovesTheRowAtEveryKeystroke) {
    WriteDefinitions(Usual);
    Open();
    ASSERT_EQ(Program->HotKey().EntryCount(), 2);
    ClickRow(0);
    struct TStep {
        bool SelectAll;
        QString Keys;
        int Row;
    };
    // The other rows are Off and Signature. "T" and "Ta" sort after both, giving row 2; "A" and
    // "Ap" before both, giving row 0; "P" falls between them, giving row 1.
    const TStep steps[] = {
        {true, "T", 2}, {false, "a", 2}, {true, "A", 0}, {false, "p", 0}, {true, "P", 1},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.Keys.toStdString());
        // With everything selected, the next key replaces the whole text instead of being added to
        // it.
        if (step.SelectAll)
            Description()->selectAll();
        QTest::keyClicks(Description(), step.Keys);
        EXPECT_EQ(Form->CurrentRow(), step.Row);
        EXPECT_EQ(Current().Description, Description()->text().toStdString());
        // The whole entry moves, so the target must come along with the description.
        EXPECT_EQ(Current().Target, "gedit notes.txt");
        ExpectCurrentSelected();
    }
    EXPECT_EQ(Descriptions(), (std::vector<std::string>{"Off", "P", "Signature"}));
    // The first edit took every hot key away.
    EXPECT_TRUE(Form->Changed());
    EXPECT_EQ(Program->HotKey().EntryCount(), 0);
    EXPECT_TRUE(HotKeys.Registrations.empty());
}

TEST_F(EditorTest, TheShownEntryFollowsTheHighlightByMouseOrKeyboard) {
    WriteDefinitions(Usual);
    Open();
    ClickRow(2);
    EXPECT_EQ(Current().Description, "Signature");

    List()->setFocus();
    QTest::keyClick(List(), Qt::Key_Up);
    // The arrow key was sent to the list alone; the current row and the fields below have to
    // follow without a click.
    EXPECT_EQ(Form->CurrentRow(), 1);
    ExpectCurrentSelected();
    EXPECT_EQ(Description()->text(), "Off");
    EXPECT_FALSE(Box("chkActive")->isChecked());
    QTest::keyClick(List(), Qt::Key_Home);
    EXPECT_EQ(Current().Description, "Editor");
    // The text goes into the entry reached by keyboard, which shows that the fields edit the row
    // on display.
    QTest::keyClicks(Description(), "s");
    EXPECT_EQ(Descriptions(), (std::vector<std::string>{"Editors", "Off", "Signature"}));

    // A click on empty space selects the current entry again and changes nothing else.
    Child<QToolButton>("ToolbarButton971")->click();
    EXPECT_EQ(GroupCaption(), "Add hotkey");
    QTreeWidget* list = List();
    // A point just above the lower edge of the viewport lies below the four rows and hits no item.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      QPoint(20, list->viewport()->height() - 5));
    EXPECT_EQ(Form->CurrentRow(), 3);
    ExpectCurrentSelected();
    EXPECT_EQ(GroupCaption(), "Add hotkey");
    ClickRow(0);
    // The caption belongs to the current entry's state: leaving the new entry for an existing one
    // turns Add into Edit.
    EXPECT_EQ(GroupCaption(), "Edit hotkey");
}

// Every button of the bar has its key, shown in its tooltip; Delete acts on the highlighted
// row, and only in the list.
TEST_F(EditorTest, TheButtonBarWorksFromTheKeyboard) {
    WriteDefinitions(Usual);
    Open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form));
    // Keyboard shortcuts work only in the active window, so the form is shown and activated before
    // keys are sent.
    Form->activateWindow();
    ClickRow(0);
    const std::pair<const char*, const char*> tips[] = {
        {"ToolbarButton971", "Add hotkey (Ctrl+N)"},
        {"ToolbarButton972", "Delete hotkey (Del)"},
        {"btnApply", "Apply (Ctrl+S)"},
        {"ToolbarButton974", "Close (Esc)"},
        {"ToolbarButton976", "Help (F1)"},
    };
    for (const auto& [button, tip] : tips)
        EXPECT_EQ(Child<QToolButton>(button)->toolTip(), tip) << button;

    List()->setFocus();
    QTest::keyClick(List(), Qt::Key_Down);
    // Down has moved the highlight from Editor to Off, so Off is the row that goes.
    QTest::keyClick(List(), Qt::Key_Delete);
    EXPECT_EQ(Descriptions(), (std::vector<std::string>{"Editor", "Signature"}));
    EXPECT_TRUE(Form->Changed());
    // Delete in a field edits the field.
    Description()->setFocus();
    // With the cursor at the start, Delete removes the E, and "Editor" becomes "ditor" while both
    // rows stay.
    Description()->setCursorPosition(0);
    QTest::keyClick(Description(), Qt::Key_Delete);
    EXPECT_EQ(Descriptions(), (std::vector<std::string>{"ditor", "Signature"}));

    QTest::keyClick(Description(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(Form->Entries().size(), 3u);
    EXPECT_EQ(GroupCaption(), "Add hotkey");
    // After Ctrl+N the new entry can be described by typing straight away.
    EXPECT_EQ(QApplication::focusWidget(), Description());

    QTest::keyClick(Description(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(Form->Changed());
    std::vector<THotKeyEntry> saved;
    // Read back from disk: the new entry without a description is saved too, which makes three.
    LoadDefinitionFile(DefinitionFileName(Base()), saved, Files);
    EXPECT_EQ(saved.size(), 3u);

    QTest::keyClick(Description(), Qt::Key_Escape);
    EXPECT_FALSE(Form->isVisible());
    // Ctrl+S left nothing unsaved, so Esc closes without a question.
    EXPECT_EQ(Prompter.Asked, 0);
}

TEST_F(EditorTest, TheTargetControlFollowsTheAction) {
    WriteDefinitions({{"Strange", "", "", "", "Yes"}});
    Open();
    // No action: no target control, but the label stays.
    EXPECT_FALSE(Shown("edtCommandLine") || Shown("be1") || Shown("cboParams"));
    // An empty action differs from an action without a target: here the label stays, while the
    // cases below expect it hidden.
    EXPECT_TRUE(Shown("lblCommandLine"));

    struct TCase {
        const char* Action;
        const char* Shown; // nullptr: none
        const char* Label;
    };
    // Execute Program comes twice, so that its control must also return after the actions that
    // show none.
    const TCase cases[] = {
        {"Execute Program", "edtCommandLine", "Co&mmandline:"},
        {"Play Multimedia or Internet", "be1", "&Target:"},
        {"Exit Windows", "cboParams", "Para&meters"},
        {"Display Quorvane Editor", nullptr, "Para&meters"},
        {"Clear Recent Docs", nullptr, "Para&meters"},
        {"Execute Program", "edtCommandLine", "Co&mmandline:"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Action);
        Choose("cboActions", c.Action);
        EXPECT_EQ(Current().Action, c.Action);
        // All three controls are checked each time, so a new one appearing is not enough: the
        // previous one has to go.
        for (const char* target : {"edtCommandLine", "be1", "cboParams"})
            EXPECT_EQ(Shown(target), c.Shown && std::string(c.Shown) == target) << target;
        auto* label = Child<QLabel>("lblCommandLine");
        EXPECT_EQ(!label->isHidden(), c.Shown != nullptr);
        EXPECT_EQ(label->text(), c.Label);
        if (c.Shown) {
            // The label is shared, so its shortcut letter must lead to whichever control is on
            // display.
            EXPECT_EQ(label->buddy(), Child<QWidget>(c.Shown));
        }
    }
}

TEST_F(EditorTest, ANewActionTakesItsTargetFromWhatTheHiddenControlsShowedLast) {
    WriteDefinitions({
        {"About", "Display About Box", "", "", "Yes"},
        {"Editor", "Execute Program", "gedit notes.txt", "", "Yes"},
        {"Restart", "Exit Windows", "Reboot", "", "Yes"},
    });
    Open();
    ClickRow(0);
    // The action the entry has already: nothing changes.
    Choose("cboActions", "Display About Box");
    EXPECT_FALSE(Form->Changed());
    // All three entries are active without a combination and still count; the number would drop to
    // 0 if the choice were taken for an edit.
    EXPECT_EQ(Program->HotKey().EntryCount(), 3);

    ClickRow(2);
    EXPECT_EQ(Combo("cboParams")->currentText(), "Reboot");
    // Each visit leaves its target behind: row 2 put "Reboot" in the parameter list and row 1 puts
    // its command line in the text field. Returning to row 0, which shows neither control, does
    // not clear them.
    ClickRow(1);
    ClickRow(0);
    const std::pair<const char*, const char*> choices[] = {
        {"Execute Program", "gedit notes.txt"}, // another entry's target, shown earlier
        {"Exit Windows", "Reboot"},
        {"Quorvane Help", ""},
    };
    for (const auto& [action, target] : choices) {
        Choose("cboActions", action);
        EXPECT_EQ(Current().Target, target) << action;
    }
    EXPECT_TRUE(Form->Changed());

    Choose("cboActions", "Exit Windows");
    Choose("cboParams", "Log off");
    EXPECT_EQ(Current().Target, "Log off");
    // Log off was stored in the edited entry alone; the entry that first supplied "Reboot" keeps
    // it.
    EXPECT_EQ(Form->Entries()[2].Target, "Reboot");
}

TEST_F(EditorTest, AHotKeyIsStoredOnlyWhenTheCheckAcceptsIt) {
    WriteDefinitions(Usual);
    Open();
    ClickRow(0);
    // Reset on a conflict before any edit: nothing changes and the hot keys stay.
    Choose("cboHotkey", "J");
    ASSERT_EQ(Conflicts.Conflicts.size(), 1u);
    EXPECT_EQ(Conflicts.Conflicts[0].first, "Signature");
    // Editor is row 0 and Signature row 2. The later row is the one named, even though the edit is
    // made to Editor.
    EXPECT_EQ(Conflicts.Conflicts[0].second,
              "If you continue the hotkey combination for 'Signature' will not work.");
    // The control had already changed to J when the check ran, so a rejected choice has to put it
    // back to K.
    EXPECT_EQ(Combo("cboHotkey")->currentText(), "K");
    EXPECT_EQ(Current().Hotkey, "Ctrl+Alt+K");
    EXPECT_FALSE(Form->Changed());
    EXPECT_EQ(Program->HotKey().EntryCount(), 2);

    ClickRow(1); // Off: Ctrl+Alt+L, inactive
    Box("chkShift")->click();
    // The text is put together in a fixed order, Ctrl, Alt, Shift and then the key, regardless of
    // the order in which the boxes were ticked.
    EXPECT_EQ(Current().Hotkey, "Ctrl+Alt+Shift+L");
    EXPECT_TRUE(Form->Changed());
    // The first accepted edit takes the hot keys out of force; the rejected one above did not.
    EXPECT_EQ(Program->HotKey().EntryCount(), 0);
    EXPECT_EQ(Conflicts.Conflicts.size(), 1u); // the probe decided

    // Held with all three modifiers, because Shift is still ticked when N is chosen.
    HotKeys.HoldElsewhere(MOD_CONTROL | MOD_ALT | MOD_SHIFT, VkN);
    Choose("cboHotkey", "N");
    EXPECT_EQ(Conflicts.Refused, 1);
    EXPECT_EQ(Combo("cboHotkey")->currentText(), "L");
    EXPECT_EQ(Current().Hotkey, "Ctrl+Alt+Shift+L");
    EXPECT_EQ(Program->HotKey().EntryCount(), 0); // the probe went again

    // Back to Ctrl+Alt+L, so that choosing K next gives exactly Editor's combination.
    Box("chkShift")->click();
    Conflicts.Continue = true;
    Choose("cboHotkey", "K");
    EXPECT_EQ(Current().Hotkey, "Ctrl+Alt+K");
    // This time the edited row comes after the one it clashes with, so the message names the
    // edited row itself.
    EXPECT_EQ(Conflicts.Conflicts.back().second,
              "If you continue the hotkey combination for 'Off' will not work.");

    // A modifier without a key is a text of its own.
    Child<QToolButton>("ToolbarButton971")->click();
    Box("chkCtrl")->click();
    EXPECT_EQ(Current().Hotkey, "Ctrl+");
    EXPECT_EQ(List()->topLevelItem(Form->CurrentRow())->text(3), "Ctrl+");
}

TEST_F(EditorTest, TickingActiveRunsNoConflictTest) {
    WriteDefinitions({
        {"First", "Execute Program", "a", "Ctrl+Alt+K", "Yes"},
        {"Second", "Execute Program", "b", "Ctrl+Alt+K", "No"},
    });
    Open();
    ClickRow(1);
    Box("chkActive")->click();
    EXPECT_EQ(Current().Active, "Yes");
    EXPECT_TRUE(Conflicts.Conflicts.empty());
    Box("chkActive")->click();
    EXPECT_EQ(Current().Active, "No");
}

TEST_F(EditorTest, AddAppendsAndDeleteFallsBackToTheFirstRowOrANewEntry) {
    WriteDefinitions({Usual[0], Usual[2]});
    Open();
    ClickRow(1);
    Child<QToolButton>("ToolbarButton971")->click();
    // The new entry has an empty description but goes to the end of the list and is not sorted to
    // the front.
    EXPECT_EQ(Form->CurrentRow(), 2);
    EXPECT_EQ(Current(), (THotKeyEntry{"", "Execute Program", "", "", "Yes"}));
    ExpectCurrentSelected();
    EXPECT_EQ(GroupCaption(), "Add hotkey");
    EXPECT_EQ(Description()->text(), "");
    EXPECT_TRUE(Form->Changed());
    EXPECT_EQ(Program->HotKey().EntryCount(), 0);

    Child<QToolButton>("ToolbarButton972")->click();
    EXPECT_EQ(Descriptions(), (std::vector<std::string>{"Editor", "Signature"}));
    // Deleting the last row does not select the row above it; the first row becomes current.
    EXPECT_EQ(Form->CurrentRow(), 0);
    ExpectCurrentSelected();
    EXPECT_EQ(GroupCaption(), "Edit hotkey");
    EXPECT_EQ(Description()->text(), "Editor");

    Child<QToolButton>("ToolbarButton972")->click();
    // The second deletion empties the list, and a fresh entry takes its place, so there is always
    // a row for the fields to show.
    Child<QToolButton>("ToolbarButton972")->click();
    EXPECT_EQ(Form->Entries(), (std::vector<THotKeyEntry>{{"", "Execute Program", "", "", "Yes"}}));
    EXPECT_EQ(GroupCaption(), "Add hotkey");
    EXPECT_TRUE(ApplyEnabled());
}

TEST_F(EditorTest, ApplyWritesTheRowsInOrderAndRegistersThemAgain) {
    WriteDefinitions(Usual);
    Open();
    ClickRow(1);
    Box("chkActive")->click();
    // A new row that was never described stays last, in the file too.
    Child<QToolButton>("ToolbarButton971")->click();
    Child<QToolButton>("btnApply")->click();

    const std::vector<THotKeyEntry> rows = Form->Entries();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows.back().Description, "");
    // Comparing bytes checks the order of the rows and their contents at once.
    EXPECT_EQ(FileBytes(), EncodeDefinitionFile(rows));
    EXPECT_FALSE(Form->Changed());
    EXPECT_FALSE(ApplyEnabled());
    // The new row has no command line, so the pass takes the other three.
    EXPECT_EQ(Program->HotKey().EntryCount(), 3);
    // L belonged to the inactive entry and works only because the save was followed by a new
    // activation pass.
    ASSERT_TRUE(HotKeys.Press(MOD_CONTROL | MOD_ALT, VkL));
    Windows.DispatchPosted();
    ASSERT_EQ(Launcher.Started.size(), 1u);
    EXPECT_EQ(Launcher.Started[0], std::vector<std::string>{"never"});
}

TEST_F(EditorTest, TextThatIsNotUtf8ShowsAsWindows1252AndKeepsItsBytesUnlessEdited) {
    // E9, EF and 80 are é, ï and € in Windows-1252, and none of these strings is valid UTF-8.
    WriteDefinitions({
        {"Caf\xe9", "Execute Program", "echo \x80uro", "Ctrl+Alt+K", "Yes"},
        {"Na\xefve", "Play Multimedia or Internet", "r\xe9sum\xe9.txt", "", "Yes"},
        {"Plain", "Execute Program", "true", "", "Yes"},
    });
    Open();
    ClickRow(0);
    EXPECT_EQ(Description()->text(), QString::fromUtf8("Café"));
    EXPECT_EQ(Child<QLineEdit>("edtCommandLine")->text(), QString::fromUtf8("echo €uro"));
    EXPECT_EQ(List()->topLevelItem(1)->text(2), QString::fromUtf8("résumé.txt"));
    auto* submenu = Program->TrayMenu().findChild<QMenu*>("mnuHotKeys");
    emit submenu->aboutToShow(); // its items are made when it opens
    ASSERT_FALSE(submenu->actions().isEmpty());
    EXPECT_TRUE(submenu->actions()[0]->text().startsWith(QString::fromUtf8("Café")))
        << submenu->actions()[0]->text().toStdString();

    // The third entry edited, the second's description edited: only those become UTF-8.
    ClickRow(2);
    QTest::keyClicks(Child<QLineEdit>("edtCommandLine"), "!");
    ClickRow(1);
    // Only the description of this entry is edited. Its target also has bytes that are not UTF-8,
    // and they must survive.
    QTest::keyClicks(Description(), "!");
    Child<QToolButton>("btnApply")->click();

    std::vector<THotKeyEntry> saved;
    ASSERT_EQ(LoadDefinitionFile(DefinitionFileName(Base()), saved, Files).Status,
              TLoadStatus::Loaded);
    // The choice is made for each field: EF in the edited description has become C3 AF, while E9
    // in the same entry's target is still a single byte.
    EXPECT_EQ(saved,
              (std::vector<THotKeyEntry>{
                  {"Caf\xe9", "Execute Program", "echo \x80uro", "Ctrl+Alt+K", "Yes"},
                  {"Na\xc3\xafve!", "Play Multimedia or Internet", "r\xe9sum\xe9.txt", "", "Yes"},
                  {"Plain", "Execute Program", "true!", "", "Yes"},
              }));
}

// Another program writes the file as the real store does: a new file renamed over the old.
void ReplaceFile(const std::string& path, const std::string& bytes) {
    // The temporary file is in the same folder, so the rename stays within one file system and
    // replaces the old file in one step.
    const std::string temporary = path + ".new";
    std::ofstream(temporary, std::ios::binary) << bytes;
    ASSERT_EQ(std::rename(temporary.c_str(), path.c_str()), 0);
}

TEST_F(EditorTest, AFileChangedOnDiskIsReloadedAndActivatedWhenNothingIsPending) {
    WriteDefinitions(Usual);
    Open();
    const std::vector<THotKeyEntry> imported = {
        {"Imported", "Execute Program", "imported", "Ctrl+Alt+N", "Yes"}};
    ReplaceFile(DefinitionFileName(Base()), EncodeDefinitionFile(imported));

    // Waiting runs the event loop, which the file watcher needs to notice the change; the limit is
    // one second.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form->Entries() == imported; }, 1000));
    EXPECT_EQ(Prompter.AskedReload, 0);
    EXPECT_FALSE(Form->Changed());
    // The new combination answers, so the reload registered the hot keys and did not just fill the
    // list.
    ASSERT_TRUE(HotKeys.Press(MOD_CONTROL | MOD_ALT, VkN));
    Windows.DispatchPosted();
    EXPECT_EQ(Launcher.Started, std::vector<std::vector<std::string>>{{"imported"}});

    // Written in place as well as replaced; removed, it is an empty list as at a first start.
    std::ofstream(DefinitionFileName(Base()), std::ios::binary) << EncodeDefinitionFile(Usual);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form->Entries() == Usual; }, 1000));
    ASSERT_TRUE(QFile::remove(QString::fromStdString(DefinitionFileName(Base()))));
    // One row remains because an empty list is given a fresh entry. It has no command line, so
    // nothing is active.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form->Entries().size() == 1; }, 1000));
    EXPECT_EQ(Program->HotKey().EntryCount(), 0);
}

TEST_F(EditorTest, AFileChangedUnderPendingEditsIsReloadedOnlyWhenTheUserSaysSo) {
    for (const TReloadAnswer answer : {TReloadAnswer::KeepMine, TReloadAnswer::Reload}) {
        SCOPED_TRACE(static_cast<int>(answer));
        // The previous round's program goes before the file is rewritten, so its watcher does not
        // see the change.
        Program.reset();
        WriteDefinitions(Usual);
        Open();
        Prompter.ReloadAnswer = answer;
        Prompter.AskedReload = 0;
        ClickRow(0);
        QTest::keyClicks(Description(), "!");
        // Kept for the comparison below: the answer KeepMine must leave exactly these rows.
        const std::vector<THotKeyEntry> edited = Form->Entries();
        const std::vector<THotKeyEntry> imported = {
            {"Imported", "Execute Program", "imported", "Ctrl+Alt+N", "Yes"}};
        ReplaceFile(DefinitionFileName(Base()), EncodeDefinitionFile(imported));

        ASSERT_TRUE(QTest::qWaitFor([&] { return Prompter.AskedReload == 1; }, 1000));
        if (answer == TReloadAnswer::KeepMine) {
            EXPECT_EQ(Form->Entries(), edited);
            EXPECT_TRUE(Form->Changed());
            EXPECT_EQ(FileBytes(), EncodeDefinitionFile(imported)); // nothing written yet
            // Applying after KeepMine overwrites what the other program wrote.
            Child<QToolButton>("btnApply")->click();
            EXPECT_EQ(FileBytes(), EncodeDefinitionFile(edited));
        } else {
            EXPECT_EQ(Form->Entries(), imported);
            EXPECT_FALSE(Form->Changed());
            EXPECT_EQ(Program->HotKey().EntryCount(), 1);
        }
        // Its own save, and the reload, bring no question and no further reload.
        const std::size_t calls = HotKeys.Calls.size();
        QTest::qWait(3 * TFileWatcher::SettleMs);
        EXPECT_EQ(Prompter.AskedReload, 1);
        EXPECT_EQ(HotKeys.Calls.size(), calls);
    }
}

TEST_F(EditorTest, ReloadFilesReadsBothFilesAtOnce) {
    WriteDefinitions(Usual);
    Open();
    WriteDefinitions({{"Read", "Execute Program", "again", "", "Yes"}});
    Profile.WritePrivateProfileString("Browser", "Path", "/opt/browser", IniFileName(Base()));
    // No waiting here: the call has read both files by the time it returns, without the watcher.
    Program->ReloadFiles();
    EXPECT_EQ(Form->Entries().at(0).Description, "Read");
    EXPECT_EQ(Program->Execution().BrowserPath(), "/opt/browser");
    EXPECT_EQ(Prompter.AskedReload, 0);
}

// A conflict dialog or a close question works on the rows and the registrar as they are.
TEST_F(EditorTest, AReloadWaitsUntilNoDialogIsOpen) {
    WriteDefinitions(Usual);
    Open();
    QDialog dialog(Form);
    dialog.setModal(true);
    // Shown without exec, so the dialog is modal while the test itself goes on.
    dialog.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
    const std::vector<THotKeyEntry> imported = {
        {"Imported", "Execute Program", "imported", "Ctrl+Alt+N", "Yes"}};
    WriteDefinitions(imported);
    // A reload that is asked for directly has to wait just as one from the watcher does.
    Program->ReloadFiles();
    QTest::qWait(3 * TFileWatcher::SettleMs);
    EXPECT_EQ(Form->Entries(), Usual);
    EXPECT_EQ(Program->HotKey().EntryCount(), 2);
    dialog.close();
    // Nobody asks again: the postponed reload is carried out once the dialog has closed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Form->Entries() == imported; }, 1000));
    EXPECT_EQ(Program->HotKey().EntryCount(), 1);
}

TEST_F(EditorTest, TheCloseQuestionSavesDiscardsOrStays) {
    struct TCase {
        TSaveAnswer Answer;
        bool StaysOpen;
        bool Saved;
        int Registered;
    };
    // Cancel leaves no hot keys, since the edit took them away. No brings back the two from the
    // file. Yes saves the edit that made Off active, so there are three.
    const TCase cases[] = {
        {TSaveAnswer::Cancel, true, false, 0},
        {TSaveAnswer::No, false, false, 2},
        {TSaveAnswer::Yes, false, true, 3},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Answer));
        Program.reset();
        WriteDefinitions(Usual);
        const std::string before = FileBytes();
        Open();
        Prompter.Asked = 0;
        Prompter.Answer = c.Answer;
        ClickRow(1);
        Box("chkActive")->click();
        QTest::keyClicks(Description(), "!");
        const std::vector<THotKeyEntry> edited = Form->Entries();
        // Makes sure that there is something to lose; otherwise the question would not be due.
        ASSERT_NE(edited, Usual);

        Child<QToolButton>("ToolbarButton974")->click();
        EXPECT_EQ(Prompter.Asked, 1);
        EXPECT_EQ(Form->isVisible(), c.StaysOpen);
        EXPECT_EQ(Form->Changed(), c.StaysOpen);
        EXPECT_EQ(Form->Entries(), c.Answer == TSaveAnswer::No ? Usual : edited);
        // Only Yes may touch the file; for the other two answers the bytes must be the ones from
        // before.
        EXPECT_EQ(FileBytes(), c.Saved ? EncodeDefinitionFile(edited) : before);
        EXPECT_EQ(Program->HotKey().EntryCount(), c.Registered);
        EXPECT_EQ(HotKeys.Registrations.size(), static_cast<std::size_t>(c.Registered));
    }
}

TEST_F(EditorTest, EditsUnappliedAtTerminateAreKeptAndOfferedAtTheNextStart) {
    for (const bool restore : {true, false}) {
        SCOPED_TRACE(restore);
        Program.reset();
        WriteDefinitions(Usual);
        const std::string before = FileBytes();
        Open();
        ClickRow(1);
        QTest::keyClicks(Description(), "!");
        const std::vector<THotKeyEntry> edited = Form->Entries();
        Program->Terminate();
        // The edits were never confirmed, so they go to a file of their own and the definition
        // file stays as it was.
        EXPECT_EQ(FileBytes(), before);
        EXPECT_EQ(KeptBytes(), EncodeDefinitionFile(edited));

        Program.reset();
        // The prompter belongs to the test and outlives the program, so its counter still holds
        // the previous round.
        Prompter.AskedToRestore = 0;
        Prompter.Restore = restore;
        Open();
        Form->hide();
        // The offer comes through the event loop. The window is hidden first, so that it can be
        // visible afterwards only if restoring brought it up.
        QCoreApplication::processEvents();
        EXPECT_EQ(Prompter.AskedToRestore, 1);
        EXPECT_EQ(Form->Entries(), restore ? edited : Usual);
        // Restored edits are still unapplied, so they count as changes again.
        EXPECT_EQ(Form->Changed(), restore);
        EXPECT_EQ(Form->isVisible(), restore);
        EXPECT_EQ(FileBytes(), before);
        EXPECT_EQ(KeptBytes(), std::nullopt) << "offered once only";
    }
}

TEST_F(EditorTest, NothingIsKeptWithoutEditsOfTheUser) {
    Open(); // no file: one fresh entry, unapplied
    ASSERT_TRUE(Form->Changed());
    // Changed is set, but only because of the fresh entry that the program made itself, and that
    // is not worth keeping.
    Program->Terminate();
    EXPECT_EQ(KeptBytes(), std::nullopt);

    Program.reset();
    WriteDefinitions(Usual);
    Open();
    Box("chkActive")->click();
    Box("chkActive")->click(); // and back
    // Going back to the old value does not clear Changed, so whether anything is kept must depend
    // on the rows and not on this flag.
    ASSERT_TRUE(Form->Changed());
    Program->Terminate();
    EXPECT_EQ(KeptBytes(), std::nullopt);
    EXPECT_EQ(Prompter.AskedToRestore, 0);
}

TEST_F(EditorTest, ASessionEndAsksTheCloseQuestionWhereItMayElseKeepsTheEdits) {
    WriteDefinitions(Usual);
    Open();
    QTest::keyClicks(Description(), "!");
    Prompter.Answer = TSaveAnswer::Cancel;
    // True allows questions. Cancel refuses the end of the session, so the edits stay in the
    // window and no copy is made.
    EXPECT_FALSE(Program->CommitSession(true));
    EXPECT_EQ(Prompter.Asked, 1);
    EXPECT_EQ(KeptBytes(), std::nullopt);

    // False forbids questions, so the end is agreed to and the edits are kept beside the
    // definition file.
    EXPECT_TRUE(Program->CommitSession(false));
    EXPECT_EQ(Prompter.Asked, 1);
    EXPECT_EQ(KeptBytes(), EncodeDefinitionFile(Form->Entries()));
}

TEST_F(EditorTest, NoAfterAddMakesTheLastRowCurrent) {
    WriteDefinitions(Usual);
    Open();
    ClickRow(2);
    Child<QToolButton>("ToolbarButton971")->click();
    Prompter.Answer = TSaveAnswer::No;
    Form->close();
    EXPECT_EQ(Form->Entries(), Usual);
    // The new entry was row 3 of four. Discarding it leaves three rows, so the current row moves
    // to 2, the last that exists.
    EXPECT_EQ(Form->CurrentRow(), 2);
    ExpectCurrentSelected();
    EXPECT_EQ(Description()->text(), "Signature");
    EXPECT_EQ(GroupCaption(), "Edit hotkey");
    EXPECT_FALSE(Form->Changed());
    EXPECT_EQ(Program->HotKey().EntryCount(), 2);
}

// The start's pass, the editor's list when it is first built, and a discard: one read each.
TEST_F(EditorTest, StartAndDiscardEachReadTheFileOnceForTheListAndTheHotKeys) {
    WriteDefinitions(Usual);
    StartWithoutEditor();
    EXPECT_EQ(Files.Reads, 1);
    // The program is already running, so Open only builds the editor, and the one extra read is
    // for its list.
    Open();
    EXPECT_EQ(Files.Reads, 2);
    Child<QToolButton>("ToolbarButton971")->click();
    Prompter.Answer = TSaveAnswer::No;
    Form->close();
    // One read has to serve both the list and the activation pass; reading twice would give 4.
    EXPECT_EQ(Files.Reads, 3);
    EXPECT_EQ(Form->Entries(), Usual);
    EXPECT_EQ(Program->HotKey().EntryCount(), 2);
}

TEST_F(EditorTest, NoWithoutAFileShowsTheSavedStateAFreshEntry) {
    Open();
    QTest::keyClicks(Description(), "first");
    Child<QToolButton>("ToolbarButton971")->click();
    QTest::keyClicks(Description(), "second");
    Prompter.Answer = TSaveAnswer::No;
    Form->close();
    EXPECT_EQ(Prompter.Asked, 1);
    // Two entries were typed, and a single empty one comes back: without a file the discard
    // returns to the state of a first start.
    EXPECT_EQ(Form->Entries(), (std::vector<THotKeyEntry>{{"", "Execute Program", "", "", "Yes"}}));
    EXPECT_EQ(Description()->text(), "");
    EXPECT_EQ(GroupCaption(), "Add hotkey");
    EXPECT_EQ(Files.Writes, 0);
}

TEST_F(EditorTest, AnEntrysOwnCombinationRightAfterApplyIsNoConflict) {
    WriteDefinitions(Usual);
    Open();
    ClickRow(0); // Editor: Ctrl+Alt+K, registered by the activation pass
    ASSERT_EQ(Program->HotKey().EntryCount(), 2);
    // The registrar holds this combination itself, so a probe would be refused. The unchanged text
    // has to be recognised before it gets that far.
    Choose("cboHotkey", "K");
    EXPECT_EQ(Conflicts.Refused, 0);
    EXPECT_TRUE(Conflicts.Conflicts.empty());
    EXPECT_EQ(Current().Hotkey, "Ctrl+Alt+K");
    // Nothing changed, so the hot keys stay in force.
    EXPECT_FALSE(Form->Changed());
    EXPECT_EQ(Program->HotKey().EntryCount(), 2);
}

TEST_F(EditorTest, AFailedSaveSaysWhyAndKeepsTheEdits) {
    WriteDefinitions(Usual);
    const std::string before = FileBytes();
    Open();
    QSignalSpy ending(Program.get(), &TTrayProgram::Ending);
    // Set after the start, so loading is unaffected and the next write is the first to fail.
    Files.FailWith = DefinitionFileName(Base()) + ": No space left on device";
    ClickRow(1);
    Box("chkActive")->click();
    const std::vector<THotKeyEntry> edited = Form->Entries();

    Child<QToolButton>("btnApply")->click();
    ASSERT_EQ(Prompter.Failures.size(), 1u);
    EXPECT_EQ(Prompter.Failures[0].first, DefinitionFileName(Base()));
    EXPECT_EQ(Prompter.Failures[0].second, Files.FailWith);
    EXPECT_TRUE(Form->Changed());
    EXPECT_TRUE(ApplyEnabled());
    // The edit had already taken the hot keys away, and a failed save does not bring them back.
    // The command list still holds the two from the last pass.
    EXPECT_EQ(Program->HotKey().EntryCount(), 0); // no activation pass
    EXPECT_EQ(Program->Commands().Count(), 2);
    EXPECT_EQ(FileBytes(), before);

    // Yes at the close question of Exit: the program must not end with the edits lost.
    Prompter.Answer = TSaveAnswer::Yes;
    // Yes leads to another save, which fails as well, and that has to stop the exit.
    Program->Exit();
    EXPECT_EQ(Prompter.Failures.size(), 2u);
    EXPECT_EQ(ending.count(), 0);
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(Form->Entries(), edited);

    Files.FailWith.clear();
    // The earlier exit request still stands, so this close saves with the answer Yes and then ends
    // the program.
    Form->close();
    EXPECT_EQ(ending.count(), 1);
    EXPECT_EQ(FileBytes(), EncodeDefinitionFile(edited));
}

TEST_F(EditorTest, TheRealDialogsAskAndAreAnswered) {
    WriteDefinitions(Usual);
    Open();
    // Without a prompter the form asks with real message boxes.
    Form->SetPrompter(nullptr);
    TfrmHotkeyError conflictDialog(Program->Execution());
    Form->SetConflictDialog(&conflictDialog);

    ClickRow(0);
    {
        QString entry;
        TModalAnswer<TfrmHotkeyError> reset([&](TfrmHotkeyError& dialog) {
            entry = dialog.findChild<QLabel*>("lblEntry")->text();
            dialog.findChild<QPushButton*>("btnCancel")->click();
        });
        // Blocks until the answer prepared above has closed the dialog. The text was copied out
        // while it was open, so it can be compared afterwards.
        Choose("cboHotkey", "J");
        EXPECT_TRUE(reset.Done());
        EXPECT_EQ(entry, "Signature");
        EXPECT_EQ(Current().Hotkey, "Ctrl+Alt+K");
    }
    {
        QString caption;
        TModalAnswer<TfrmHotkeyError> cancel([&](TfrmHotkeyError& dialog) {
            caption = dialog.windowTitle();
            dialog.reject();
        });
        Child<QToolButton>("ToolbarButton973")->click();
        EXPECT_TRUE(cancel.Done());
        EXPECT_EQ(caption, "Preview");
    }

    QTest::keyClicks(Description(), "!");
    Files.FailWith = "disk full";
    {
        QString text;
        TModalAnswer<QMessageBox> ok([&](QMessageBox& box) {
            text = box.text();
            box.button(QMessageBox::Ok)->click();
        });
        // The failing save brings up a message that has to name the file as well as the reason.
        Child<QToolButton>("btnApply")->click();
        EXPECT_TRUE(ok.Done());
        EXPECT_TRUE(text.contains(QString::fromStdString(DefinitionFileName(Base()))));
        EXPECT_TRUE(text.contains("disk full"));
        EXPECT_TRUE(Form->Changed());
    }
    {
        QString text, caption;
        QMessageBox::Icon icon{};
        QMessageBox::StandardButtons buttons;
        TModalAnswer<QMessageBox> no([&](QMessageBox& box) {
            text = box.text();
            caption = box.windowTitle();
            icon = box.icon();
            buttons = box.standardButtons();
            box.button(QMessageBox::No)->click();
        });
        // Writes still fail at this point. No needs none, so the close succeeds with a single box.
        Form->close();
        EXPECT_TRUE(no.Done());
        EXPECT_EQ(text, "Hotkey have changed. Save changes?");
        EXPECT_EQ(caption, "Win Quorvane v1.3");
        EXPECT_EQ(icon, QMessageBox::Question);
        EXPECT_EQ(buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        EXPECT_FALSE(Form->isVisible());
        EXPECT_EQ(Form->Entries(), Usual);
    }
}

TEST_F(EditorTest, TheListOpensTheTrayMenu) {
    WriteDefinitions(Usual);
    Open();
    // Queued before the menu is asked for, so it runs as soon as events are handled, even if
    // opening the menu blocks until it is closed.
    QTimer::singleShot(0, &Program->TrayMenu(), [this] {
        EXPECT_TRUE(Program->TrayMenu().isVisible());
        Program->TrayMenu().close();
    });
    emit List()->customContextMenuRequested(QPoint(10, 10));
    // Runs the event loop long enough for the timer to fire if opening the menu did not do so
    // already.
    QTest::qWait(20);
    EXPECT_FALSE(Program->TrayMenu().isVisible());
}

} // namespace

int main(int argc, char** argv) {
    // Comes first because it reads the test options and takes them out of the arguments before Qt
    // sees the rest.
    testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no widgets, so it returns before a QApplication is made and works
    // without a display.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    QApplication application(argc, argv);
    // The design's font size, so sizes read as the design gives them.
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSize(8);
    // Set before any window is built: the editor's expected 543 x 373 holds only at this font
    // size.
    QApplication::setFont(font);
    // Row order follows the user's locale; the tests fix one.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    return RUN_ALL_TESTS();
}
