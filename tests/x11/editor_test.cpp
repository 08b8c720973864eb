// SPDX-License-Identifier: GPL-3.0-or-later
// The editor used as a user would, on a real X server with openbox, trayer and a session bus:
// keys and clicks from xdotool, the hot key pressed afterwards. Runs under with-xserver --wm
// --tray. Screenshots of the editor and of each dialog go to the build folder.
#include "atomicfilestore.h"
#include "definitionfile.h"
#include "testtools.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString ConflictCaption = "Hotkey combination error";

void Screenshot(const QString& name) {
    EXPECT_EQ(RunTool("import", {"-window", "root", QString(QUORVANE_SHOT_DIR "/") + name}).Status,
              0)
        << name.toStdString();
}

class X11Editor : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        Touched = Dir.filePath("touched");
        Binary = ProgramCopy(QUORVANE_BINARY, Dir.path(),
                             "Other\tExecute Program\ttrue\tCtrl+Alt+J\tYes\n");
        ASSERT_FALSE(Binary.isEmpty());

        Program = std::make_unique<QProcess>();
        Program->start(Binary, {});
        ASSERT_TRUE(Program->waitForStarted());
        ASSERT_TRUE(WaitFor(InstanceRunning));
    }

    void TearDown() override {
        if (Holder && Holder->state() != QProcess::NotRunning) {
            Holder->terminate();
            Holder->waitForFinished();
        }
        EXPECT_TRUE(EndProgram(Program.get()));
    }

    // A click at a point of the window's client area.
    static bool Click(const QString& window, int x, int y) {
        return Xdotool({"mousemove", "--window", window, QString::number(x), QString::number(y),
                        "click", "1"});
    }
    static bool Keys(const QStringList& keys) {
        QStringList arguments{"key", "--delay", "30"};
        return Xdotool(arguments + keys);
    }
    static bool Type(const QString& text) { return Xdotool({"type", "--delay", "30", text}); }

    // As a user would: a double click on the docked icon. A click that reaches the icon before
    // it listens is lost, so the double click is repeated until the editor shows.
    static QString EditorFromTray() {
        QString icon;
        if (!WaitFor([&] { return !(icon = TTrayHost::Icon()).isEmpty(); }))
            return {};
        QString editor;
        for (int attempt = 0; attempt < 3 && editor.isEmpty(); ++attempt) {
            if (!Xdotool({"mousemove", "--window", icon, "5", "5", "click", "--repeat", "2",
                          "--delay", "80", "1"}))
                return {};
            WaitFor([&] { return !(editor = VisibleWindow("^" + EditorCaption + "$")).isEmpty(); },
                    5000);
        }
        return editor;
    }

    // Another X client, sxhkd, holding Ctrl+Alt+L; ready once the combination runs its command.
    void HoldCtrlAltL() {
        const QString config = Dir.filePath("sxhkdrc");
        const QString held = Dir.filePath("held");
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(("ctrl + alt + l\n    touch " + held + "\n").toUtf8());
        file.close();
        Holder = std::make_unique<QProcess>();
        // sxhkd runs its commands with $SHELL and will not start without one.
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("SXHKD_SHELL", "/bin/sh");
        Holder->setProcessEnvironment(environment);
        Holder->start("sxhkd", {"-c", config});
        ASSERT_TRUE(Holder->waitForStarted());
        ASSERT_TRUE(WaitFor([&] {
            return Keys({"ctrl+alt+l"}) && WaitFor([&] { return QFile::exists(held); }, 500);
        }));
    }

    // Writes the entries into the running program's definition file as a user would.
    void Import(const QByteArray& entries) {
        const QString tsv = Dir.filePath("import.tsv");
        QFile file(tsv);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Description\tAction\tTarget\tHotkey\tActive\n" + entries);
        file.close();
        const TRun run = RunTool(Binary, {"--import", tsv});
        ASSERT_EQ(run.Status, 0) << run.Errors.toStdString();
    }

    // The program's message box in front of the editor, which has the editor's caption; or
    // empty while there is none.
    static QString QuestionOver(const QString& editor) {
        const QString active = RunTool("xdotool", {"getactivewindow"}).Output.trimmed();
        const bool question =
            !active.isEmpty() && active != editor &&
            RunTool("xdotool", {"getwindowname", active}).Output.trimmed() == EditorCaption;
        return question ? active : QString();
    }

    // Presses the combination until its command has left the file, or gives up.
    bool Fires(const QString& combination, const QString& file) {
        return WaitFor([&] {
            return Keys({combination}) && WaitFor([&] { return QFile::exists(file); }, 300);
        });
    }

    std::vector<THotKeyEntry> Saved() const {
        std::vector<THotKeyEntry> entries;
        TAtomicFileStore files;
        LoadDefinitionFile(DefinitionFileName(Binary.toStdString()), entries, files);
        return entries;
    }

    QTemporaryDir Dir;
    QString Binary;
    QString Touched;
    std::unique_ptr<QProcess> Program;
    std::unique_ptr<QProcess> Holder;
};

// Client positions of the buttons' centres: panel border 4, bar margin 2, 56 pixels apart.
constexpr int ButtonY = 4 + 2 + 25;
int ButtonX(int slot) {
    return 4 + 2 + 56 * slot + 25;
}

// Add, type, choose the action, set the hot key and apply with keys alone.
TEST_F(X11Editor, AnEntryAddedWithKeysAloneRunsOnItsHotKeyAndAConflictIsReset) {
    const QString editor = EditorFromTray();
    ASSERT_FALSE(editor.isEmpty());
    ASSERT_TRUE(Xdotool({"windowactivate", "--sync", editor}));

    ASSERT_TRUE(Keys({"ctrl+n"})); // Add, with the focus in the description
    ASSERT_TRUE(Type("Touch it"));
    ASSERT_TRUE(Keys({"alt+c", "End", "Home"})); // "Execute Program", chosen from the list
    ASSERT_TRUE(Keys({"alt+m"}));
    ASSERT_TRUE(Type("touch " + Touched));
    // Ctrl, then Alt beside it, then past Win to the key list.
    ASSERT_TRUE(Keys({"alt+h", "space", "Tab", "space", "Tab", "Tab", "k"}));
    ASSERT_TRUE(Keys({"ctrl+s"})); // Apply

    const THotKeyEntry added{"Touch it", "Execute Program", ("touch " + Touched).toStdString(),
                             "Ctrl+Alt+K", "Yes"};
    ASSERT_TRUE(WaitFor([&] { return Saved().size() == 2; }));
    EXPECT_EQ(Saved().at(1), added);
    Screenshot("editor.png");

    ASSERT_TRUE(Keys({"ctrl+alt+k"}));
    EXPECT_TRUE(WaitFor([&] { return QFile::exists(Touched); }));

    // The other entry's combination: the conflict dialog, answered with "Reset".
    ASSERT_TRUE(Keys({"alt+h", "Tab", "Tab", "Tab", "j"}));
    QString conflict;
    ASSERT_TRUE(WaitFor(
        [&] { return !(conflict = VisibleWindow("^" + ConflictCaption + "$")).isEmpty(); }));
    Screenshot("conflict.png");
    ASSERT_TRUE(Xdotool({"windowfocus", "--sync", conflict}));
    ASSERT_TRUE(Keys({"Escape"})); // Reset
    EXPECT_TRUE(WaitFor([&] { return VisibleWindow("^" + ConflictCaption + "$").isEmpty(); }));

    // Nothing was edited: the hot key still works and the file is as applied.
    ASSERT_TRUE(QFile::remove(Touched));
    ASSERT_TRUE(Keys({"ctrl+alt+k"}));
    EXPECT_TRUE(WaitFor([&] { return QFile::exists(Touched); }));
    EXPECT_EQ(Saved().at(1), added);
    EXPECT_EQ(Program->state(), QProcess::Running);
}

TEST_F(X11Editor, ACombinationAnotherClientHoldsIsRefusedAndTheBrowserPathDialogCloses) {
    HoldCtrlAltL();
    const QString editor = EditorFromTray();
    ASSERT_FALSE(editor.isEmpty());
    ASSERT_TRUE(Xdotool({"windowactivate", "--sync", editor}));

    // The first entry, Ctrl+Alt+J, is shown: Ctrl and Alt are ticked, L is chosen.
    ASSERT_TRUE(Keys({"alt+h", "Tab", "Tab", "Tab", "l"}));
    QString refused;
    ASSERT_TRUE(
        WaitFor([&] { return !(refused = VisibleWindow("^" + ConflictCaption + "$")).isEmpty(); }));
    Screenshot("probe.png");
    ASSERT_TRUE(Xdotool({"windowfocus", "--sync", refused}));
    ASSERT_TRUE(Keys({"Return"}));
    ASSERT_TRUE(WaitFor([&] { return VisibleWindow("^" + ConflictCaption + "$").isEmpty(); }));

    // Another edit makes Apply write the entry: a kept Ctrl+Alt+L would be saved with it.
    ASSERT_TRUE(Xdotool({"windowactivate", "--sync", editor}));
    ASSERT_TRUE(Keys({"alt+d", "End"}));
    ASSERT_TRUE(Type(" edited"));
    ASSERT_TRUE(Click(editor, ButtonX(2), ButtonY)); // Apply
    ASSERT_TRUE(
        WaitFor([&] { return !Saved().empty() && Saved().front().Description == "Other edited"; }));
    EXPECT_EQ(Saved().front().Hotkey, "Ctrl+Alt+J");

    ASSERT_TRUE(Click(editor, ButtonX(4), ButtonY)); // Browser path
    ASSERT_TRUE(WaitFor([] { return !VisibleWindow("^Preview$").isEmpty(); }));
    Screenshot("browserpath.png");
    ASSERT_TRUE(Keys({"Escape"}));
    EXPECT_TRUE(WaitFor([] { return VisibleWindow("^Preview$").isEmpty(); }));
    EXPECT_EQ(Program->state(), QProcess::Running);
}

TEST_F(X11Editor, AFileImportedWhileRunningIsFollowedAndPendingEditsAreAskedAbout) {
    const QString editor = EditorFromTray();
    ASSERT_FALSE(editor.isEmpty());
    ASSERT_TRUE(Xdotool({"windowactivate", "--sync", editor}));
    ASSERT_TRUE(Keys({"alt+d", "End"}));
    ASSERT_TRUE(Type(" edited"));

    // Edits pending: asked, and Enter keeps them; the imported file stays until Apply.
    const QByteArray touching =
        "Imported\tExecute Program\ttouch " + Touched.toUtf8() + "\tCtrl+Alt+K\tYes\n";
    ASSERT_NO_FATAL_FAILURE(Import(touching));
    ASSERT_TRUE(WaitFor([&] { return !QuestionOver(editor).isEmpty(); }));
    Screenshot("reload.png");
    ASSERT_TRUE(Keys({"Return"}));
    ASSERT_TRUE(WaitFor([&] { return QuestionOver(editor).isEmpty(); }, 3000));
    ASSERT_EQ(Saved().size(), 1u);
    EXPECT_EQ(Saved().front().Description, "Imported");
    ASSERT_TRUE(Xdotool({"windowactivate", "--sync", editor}));
    ASSERT_TRUE(Click(editor, ButtonX(2), ButtonY)); // Apply
    ASSERT_TRUE(WaitFor([&] { return Saved().front().Description == "Other edited"; }));

    // Nothing pending: taken at once, and its hot key runs the new command.
    ASSERT_NO_FATAL_FAILURE(Import(touching));
    EXPECT_TRUE(Fires("ctrl+alt+k", Touched));

    // Pending again, and this time the user reloads.
    ASSERT_TRUE(Xdotool({"windowactivate", "--sync", editor}));
    ASSERT_TRUE(Keys({"alt+d", "End"}));
    ASSERT_TRUE(Type("!"));
    const QString second = Dir.filePath("second");
    ASSERT_NO_FATAL_FAILURE(
        Import("Second\tExecute Program\ttouch " + second.toUtf8() + "\tCtrl+Alt+L\tYes\n"));
    ASSERT_TRUE(WaitFor([&] { return !QuestionOver(editor).isEmpty(); }));
    ASSERT_TRUE(Keys({"alt+r"}));
    EXPECT_TRUE(Fires("ctrl+alt+l", second));
    EXPECT_EQ(Saved().front().Description, "Second");
    EXPECT_EQ(Program->state(), QProcess::Running);
}

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
