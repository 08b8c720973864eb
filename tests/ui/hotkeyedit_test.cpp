// The main window on the in-memory platform: its start, its private messages, its close rules
// and what it does with the tray icon, the tray menu and the hot keys.
#include "definitionfile.h"
#include "fakehotkeyservice.h"
#include "fakekeyboard.h"
#include "fakemessagewindows.h"
#include "fakeprofilefile.h"
#include "fakeprogramlauncher.h"
#include "fakerecentdocuments.h"
#include "fakesessionmanager.h"
#include "faketrash.h"
#include "faketrayservice.h"
#include "frmhotkeyedit.h"
#include "timerpool.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

namespace {

constexpr int VkK = 0x4B, VkJ = 0x4A;

// A window whose close question gives the answer the test sets.
class TAskingHotkeyEdit : public TfrmHotkeyEdit {
public:
    using TfrmHotkeyEdit::TfrmHotkeyEdit;
    bool Answer = true;
    int Asked = 0;

protected:
    bool FormCloseQuery() override {
        ++Asked;
        return Answer;
    }
};

class HotkeyEditTest : public testing::Test {
protected:
    HotkeyEditTest() { TimerPool = &Pool; }
    ~HotkeyEditTest() override {
        Form.reset();
        for (QWidget* window : QApplication::topLevelWidgets())
            window->close();
    }

    std::string Base() const { return Dir.filePath("quorvane").toStdString(); }

    void WriteDefinitions(const std::vector<THotKeyEntry>& entries) {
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

    void Start() {
        Form = std::make_unique<TAskingHotkeyEdit>(
            TfrmHotkeyEditServices{Windows, HotKeys, Tray, Keyboard,
                                   TCommandServices{Launcher, Session, Trash, Recent, Profile},
                                   [this](const std::string& keys) {
                                       Typed.push_back(keys);
                                       return std::uint8_t{0};
                                   },
                                   Base()});
    }

    TWindowHandle TrayWindow() { return Form->TrayIcon().WindowHandle(); }
    bool IconShown() { return Tray.Shown(TrayWindow()); }

    QTemporaryDir Dir;
    TTimerPool Pool;
    TFakeMessageWindows Windows;
    TFakeHotKeyService HotKeys{Windows};
    TFakeTrayService Tray{Windows};
    TFakeKeyboard Keyboard;
    TFakeProgramLauncher Launcher;
    TFakeSessionManager Session;
    TFakeTrash Trash;
    TFakeRecentDocuments Recent;
    TFakeProfileFile Profile;
    std::vector<std::string> Typed;
    std::unique_ptr<TAskingHotkeyEdit> Form;
};

TEST_F(HotkeyEditTest, StartsHiddenWithFileActivatedIconShownAndBrowserPathRead) {
    WriteUsualDefinitions();
    Profile.WritePrivateProfileString("Browser", "Path", "firefox", IniFileName(Base()));
    Start();

    EXPECT_FALSE(Form->isVisible());
    EXPECT_FALSE(Form->ExitRequested());
    EXPECT_EQ(Form->windowTitle(), "Win Quorvane v1.3");
    EXPECT_EQ(Form->minimumSize(), QSize(411, 244));
    EXPECT_EQ(Form->size(), QSize(543, 373));
    EXPECT_EQ(Form->Entries().size(), 3u);
    ASSERT_EQ(Form->Commands().Count(), 2);
    EXPECT_EQ(Form->Commands().Get(1), "0=Kind regards~");
    EXPECT_TRUE(Form->HotKey().Active());
    EXPECT_EQ(HotKeys.Registrations.size(), 2u);
    EXPECT_EQ(Form->Execution().BrowserPath(), "firefox");
    // Read once at start: every command rereads it.
    EXPECT_EQ(Profile.Reads.size(), 1u);

    ASSERT_TRUE(IconShown());
    EXPECT_EQ(Tray.Icon(TrayWindow()).Tip, "Win Quorvane v1.2");
    EXPECT_EQ(Form->TrayIcon().RepeatCount(), 1);
    EXPECT_EQ(Form->TrayIcon().PopupMenu(), &Form->TrayMenu());
    EXPECT_EQ(Form->TrayIcon().Style(), tsNormal);
    // One NIM_ADD with the stored settings, not a request per setting.
    ASSERT_EQ(Tray.NotifyCalls().size(), 1u);
    EXPECT_EQ(Tray.NotifyCalls()[0].Message, NIM_ADD);
}

TEST_F(HotkeyEditTest, StartsWithoutDefinitionFileWithNothingRegistered) {
    Start();
    EXPECT_EQ(Form->Commands().Count(), 0);
    EXPECT_TRUE(HotKeys.Registrations.empty());
    EXPECT_TRUE(IconShown());
    EXPECT_FALSE(Form->TrayMenu().findChild<QMenu*>("mnuHotKeys")->menuAction()->isVisible());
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
        Form->hide();
        Typed.clear();
        TMessage message{c.Msg, c.WParam, c.LParam, 12345};
        Form->WindowProcedure(message);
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
    EXPECT_FALSE(Form->isMinimized());
}

TEST_F(HotkeyEditTest, HotKeyAndSubmenuItemExecuteTheirCommandAndAnimateTheIcon) {
    WriteDefinitions({
        {"Editor", "Execute Program", "gedit notes.txt", "Ctrl+Alt+K", "Yes"},
        {"Editor 2", "Execute Program", "kate", "Ctrl+Alt+J", "Yes"},
    });
    Start();
    ASSERT_TRUE(HotKeys.Press(MOD_CONTROL | MOD_ALT, VkJ));
    Windows.DispatchPosted();
    ASSERT_EQ(Launcher.Started.size(), 1u);
    EXPECT_EQ(Launcher.Started[0], std::vector<std::string>{"kate"});
    EXPECT_EQ(Form->TrayIcon().Style(), tsAnimated);

    auto* submenu = Form->TrayMenu().findChild<QMenu*>("mnuHotKeys");
    ASSERT_EQ(submenu->actions().size(), 2);
    submenu->actions()[0]->trigger();
    ASSERT_EQ(Launcher.Started.size(), 2u);
    EXPECT_EQ(Launcher.Started[1], (std::vector<std::string>{"gedit", "notes.txt"}));
    EXPECT_FALSE(HotKeys.Press(MOD_CONTROL, VkK));
}

TEST_F(HotkeyEditTest, TrayDoubleClickAndEditItemShowTheEditor) {
    Start();
    ASSERT_TRUE(Tray.DoubleClick(TrayWindow()));
    Windows.DispatchPosted();
    EXPECT_TRUE(Form->isVisible());

    Form->hide();
    Form->TrayMenu().findChild<QAction*>("mnuEdit")->trigger();
    EXPECT_TRUE(Form->isVisible());
}

TEST_F(HotkeyEditTest, ShowIconCheckBoxAddsAndRemovesTheIcon) {
    Start();
    Form->ShowEditor();
    auto* chkShowIcon = Form->findChild<QCheckBox*>("chkShowIcon");
    ASSERT_NE(chkShowIcon, nullptr);
    EXPECT_TRUE(chkShowIcon->isChecked());
    EXPECT_EQ(chkShowIcon->text(), "Show icon on Windows &taskbar");
    chkShowIcon->click();
    EXPECT_FALSE(IconShown());
    EXPECT_FALSE(Form->TrayIcon().Active());
    chkShowIcon->click();
    EXPECT_TRUE(IconShown());
}

TEST_F(HotkeyEditTest, CloseHidesAndKeepsHotKeysAndIcon) {
    WriteUsualDefinitions();
    Start();
    QSignalSpy ending(Form.get(), &TfrmHotkeyEdit::Ending);
    Form->ShowEditor();
    EXPECT_FALSE(Form->close());
    EXPECT_FALSE(Form->isVisible());
    EXPECT_EQ(Form->Asked, 1);
    EXPECT_EQ(ending.count(), 0);
    EXPECT_TRUE(IconShown());
    EXPECT_EQ(HotKeys.Registrations.size(), 2u);
    EXPECT_FALSE(Form->ExitRequested());
}

TEST_F(HotkeyEditTest, ExitEndsOnlyWhenTheCloseQuestionLetsIt) {
    Start();
    QSignalSpy ending(Form.get(), &TfrmHotkeyEdit::Ending);
    Form->ShowEditor();
    Form->Answer = false;
    Form->TrayMenu().findChild<QAction*>("mnuExit")->trigger();
    EXPECT_EQ(Form->Asked, 1);
    EXPECT_EQ(ending.count(), 0);
    EXPECT_TRUE(Form->isVisible());
    EXPECT_TRUE(Form->ExitRequested()); // never cleared

    // The exit request stays: the next close by any means ends the program.
    Form->Answer = true;
    EXPECT_TRUE(Form->close());
    EXPECT_EQ(ending.count(), 1);
    EXPECT_FALSE(Form->isVisible());
}

TEST_F(HotkeyEditTest, ExitFromTheHiddenWindowEnds) {
    Start();
    QSignalSpy ending(Form.get(), &TfrmHotkeyEdit::Ending);
    Form->Exit();
    EXPECT_EQ(ending.count(), 1);
}

TEST_F(HotkeyEditTest, TerminateEndsWithoutAsking) {
    Start();
    QSignalSpy ending(Form.get(), &TfrmHotkeyEdit::Ending);
    Form->ShowEditor();
    Form->Answer = false;
    Form->Terminate();
    EXPECT_EQ(Form->Asked, 0);
    EXPECT_EQ(ending.count(), 1);
    EXPECT_FALSE(Form->isVisible());
}

TEST_F(HotkeyEditTest, EndingReleasesHotKeysAndRemovesIcon) {
    WriteUsualDefinitions();
    Start();
    const TWindowHandle trayWindow = TrayWindow();
    ASSERT_EQ(HotKeys.Registrations.size(), 2u);
    Form.reset();
    EXPECT_TRUE(HotKeys.Registrations.empty());
    EXPECT_FALSE(Tray.Shown(trayWindow));
}

TEST_F(HotkeyEditTest, AboutItemShowsTheAboutBoxModally) {
    Start();
    QDialog about;
    Form->SetAboutBox(&about);
    bool wasModal = false;
    QTimer::singleShot(0, &about, [&] {
        wasModal = about.isVisible() && about.isModal();
        about.reject();
    });
    Form->TrayMenu().findChild<QAction*>("mnuAbout")->trigger();
    EXPECT_TRUE(wasModal);
    EXPECT_FALSE(about.isVisible());
}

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
    Form->TrayMenu().findChild<QAction*>("mnuHelp")->trigger();
    EXPECT_NE(HelpWindow("main"), nullptr);
    EXPECT_EQ(HelpWindow("EditWnd"), nullptr);

    Form->ShowEditor();
    auto* chkShowIcon = Form->findChild<QCheckBox*>("chkShowIcon");
    chkShowIcon->setFocus();
    QTest::keyClick(chkShowIcon, Qt::Key_F1, Qt::ControlModifier);
    QTextBrowser* topic = HelpWindow("EditWnd");
    ASSERT_NE(topic, nullptr);
    EXPECT_TRUE(topic->toPlainText().contains("Editor"));
}

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
