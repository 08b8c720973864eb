// SPDX-License-Identifier: GPL-3.0-or-later
// The editor as a native Wayland window on weston, its hot keys kept by the stand-in portal:
// what the desktop made of each entry shows beside it, and Apply binds anew. Runs under
// with-weston --portal; leaves screenshots in the working folder.
#include "atomicfilestore.h"
#include "definitionfile.h"
#include "fakekeyboard.h"
#include "fakeprofilefile.h"
#include "fakeprogramlauncher.h"
#include "fakerecentdocuments.h"
#include "fakesessionmanager.h"
#include "faketrash.h"
#include "faketrayservice.h"
#include "frmabout.h"
#include "frmhotkeyedit.h"
#include "frmhotkeyerror.h"
#include "helpviewer.h"
#include "portalhotkeyservice.h"
#include "qtmessagewindows.h"
#include "standinportal.h"
#include "timerpool.h"
#include "trayprogram.h"

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

namespace {

class WaylandEditor : public testing::Test {
protected:
    WaylandEditor() { TimerPool = &Pool; }
    ~WaylandEditor() override {
        // The program goes first, while the portal, the services and the timer pool it was built
        // on still exist. The global pool pointer is cleared last.
        Program.reset();
        Portal.Reset();
        TimerPool = nullptr;
    }

    void Start() {
        const std::string base = Dir.filePath("quorvane").toStdString();
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before the program is built. The entries become rows 0, 1 and 2 of the list.
        std::ofstream(DefinitionFileName(base), std::ios::binary) << EncodeDefinitionFile({
            {"Backup", "Execute Program", "true", "Shift+Win+F9", "Yes"},
            {"Editor", "Execute Program", "true", "Ctrl+Alt+N", "Yes"},
            {"Taken", "Execute Program", "true", "Ctrl+Alt+T", "Yes"},
        });
        Program = std::make_unique<TTrayProgram>(
            TTrayProgramServices{Windows, HotKeys, Tray, Keyboard,
                                 TCommandServices{Launcher, Session, Trash, Recent, Profile},
                                 [](const std::string&) { return std::uint8_t{0}; }, base, Files});
        Form = &Program->Editor();
        Form->ShowEditor();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form));
    }

    // Both the object name and the widget type must match. A miss is recorded under its name, and
    // null is still returned.
    template <typename TWidget> TWidget* Child(const char* name) {
        auto* child = Form->findChild<TWidget*>(name);
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    void ClickRow(int row) {
        // The tree's viewport receives the mouse events, and visualItemRect() is in viewport
        // coordinates, so the click goes there and not to the tree itself.
        auto* list = Child<QTreeWidget>("lvwHotkeys");
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->topLevelItem(row)).center());
    }
    // The report beside the entry of the row, once it reads as expected.
    QString ReportOf(int row, const QString& expected) {
        ClickRow(row);
        auto* label = Child<QLabel>("lblDesktopHotkey");
        // The portal answers asynchronously, so the label may lag behind the click. The wait's
        // result is dropped because the caller compares the returned text, and a failure then
        // prints what the label really said.
        TStandinPortal::WaitFor([&] { return label->text() == expected; });
        return label->text();
    }
    void Screenshot(const QString& name) {
        Form->grab().save(QStringLiteral("wayland-%1.png").arg(name));
    }

    QTemporaryDir Dir;
    TTimerPool Pool;
    // Declared ahead of the hot key service, so it is there before the service is built and is
    // destroyed after it.
    TStandinPortal Portal;
    TQtMessageWindows Windows;
    TPortalHotKeyService HotKeys{Windows, nullptr};
    TFakeTrayService Tray{Windows};
    TFakeKeyboard Keyboard;
    TFakeProgramLauncher Launcher;
    TFakeSessionManager Session;
    TFakeTrash Trash;
    TFakeRecentDocuments Recent;
    TFakeProfileFile Profile;
    TAtomicFileStore Files;
    std::unique_ptr<TTrayProgram> Program;
    // Owned by the program.
    TfrmHotkeyEdit* Form = nullptr;
};

TEST_F(WaylandEditor, RunsOnWaylandAndShowsWhatTheDesktopMadeOfEachEntry) {
    ASSERT_EQ(QGuiApplication::platformName(), "wayland");
    // Both answers must be in place before Start(), as the entries are bound from there on. Backup
    // gets a key in the portal's wording, Taken gets none, and Editor is left to the portal's
    // default.
    Portal.Reassign("Backup", "Meta+Shift+F9");
    Portal.RefuseShortcut("Taken");
    Start();
    EXPECT_EQ(ReportOf(0, "Desktop hot key: Meta+Shift+F9"), "Desktop hot key: Meta+Shift+F9");
    EXPECT_EQ(ReportOf(1, "Desktop hot key: CTRL+ALT+n"), "Desktop hot key: CTRL+ALT+n");
    EXPECT_EQ(ReportOf(2, "Not bound by the desktop"), "Not bound by the desktop");
    Screenshot("editor");
}

TEST_F(WaylandEditor, ApplyClosesTheSessionAndBindsTheEditedList) {
    Start();
    // Waiting for this report means the first bind is finished, so the session list and bind count
    // taken next describe a settled state.
    ASSERT_EQ(ReportOf(1, "Desktop hot key: CTRL+ALT+n"), "Desktop hot key: CTRL+ALT+n");
    const QStringList before = Portal.Sessions();
    const auto binds = TStandinPortal::Records("BindShortcuts").size();

    // The check box edits the selected entry, so the row has to be chosen first.
    ClickRow(2);
    Child<QCheckBox>("chkActive")->click(); // "Taken" no longer active
    Child<QToolButton>("btnApply")->click();
    // Apply's bind reaches the portal later, so the test waits for the record count to grow before
    // reading the last one.
    ASSERT_TRUE(TStandinPortal::WaitFor(
        [&] { return TStandinPortal::Records("BindShortcuts").size() > binds; }));
    const auto last = TStandinPortal::Records("BindShortcuts").back();
    // BindShortcuts takes the session first and the shortcut list second, and each shortcut starts
    // with its id. With Taken inactive, two remain in list order.
    const auto shortcuts = last["args"].toArray()[1].toArray();
    ASSERT_EQ(shortcuts.size(), 2);
    EXPECT_EQ(shortcuts[0].toArray()[0].toString(), "Backup");
    EXPECT_EQ(shortcuts[1].toArray()[0].toString(), "Editor");
    bool closed = false;
    // The old session must be among the closed ones. value(0) gives an empty string if there was
    // no session, where indexing would assert.
    for (const auto& close : TStandinPortal::Records("Close"))
        closed = closed || close["path"].toString() == before.value(0);
    EXPECT_TRUE(closed);
    EXPECT_EQ(ReportOf(1, "Desktop hot key: CTRL+ALT+n"), "Desktop hot key: CTRL+ALT+n");
}

TEST_F(WaylandEditor, SaysWhenTheDesktopLeavesHotKeysToItsOwnSettings) {
    // Set before Start() so that the refusal meets the program's first request.
    Portal.SetRefusal(TStandinPortal::GlobalShortcuts, 2);
    Start();
    const QString left = "This desktop leaves hot keys to its own settings";
    EXPECT_EQ(ReportOf(0, left), left);
    EXPECT_TRUE(Child<QLabel>("lblDesktopHotkey")->toolTip().contains("quorvane --activate N"));
    Screenshot("editor-without-shortcuts");
}

TEST_F(WaylandEditor, TheAboutBoxAndTheConflictDialogAreWaylandWindowsToo) {
    Start();
    TfrmAbout about(Launcher);
    TfrmHotkeyError conflict(Program->Execution());
    // The two addresses have different types, so the list's element type is spelled out as their
    // common base.
    for (QWidget* window : std::initializer_list<QWidget*>{&about, &conflict}) {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window)) << window->objectName().toStdString();
        EXPECT_FALSE(window->grab().isNull());
        window->grab().save(QStringLiteral("wayland-%1.png").arg(window->objectName()));
        window->hide();
    }
}

TEST_F(WaylandEditor, TheHelpIsAWaylandWindowToo) {
    Start();
    THelpViewer help;
    ASSERT_TRUE(help.WinHelp(QUORVANE_HELP_FILE, HELP_CONTENTS, 0));
    QWidget* helpWindow = nullptr;
    // The viewer hands back no window, so the help is found as the visible text browser among the
    // top-level widgets.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (qobject_cast<QTextBrowser*>(window) && window->isVisible())
            helpWindow = window;
    ASSERT_NE(helpWindow, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(helpWindow));
    EXPECT_EQ(helpWindow->windowTitle(), "Quorvane Help");
    EXPECT_FALSE(helpWindow->grab().isNull());
    helpWindow->grab().save("wayland-help.png");
}

} // namespace

int main(int argc, char** argv) {
    // The fixtures create widgets, which need a QApplication to exist before any test runs.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
