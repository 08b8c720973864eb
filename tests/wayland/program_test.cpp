// SPDX-License-Identifier: GPL-3.0-or-later
// The program itself as a Wayland client of a headless weston, with its hot keys kept by the
// stand-in portal and its tray icon over StatusNotifierItem. Runs under
// with-weston --portal -- tray-watcher, or with --without the GlobalShortcuts interface for the
// WithoutGlobalShortcuts case.
#include "standinportal.h"
#include "testtools.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test gets a private copy of the program with its own command list. The command appends to
// one file and the tray writes to another, so the test can follow from outside what the program
// did.
class WaylandProgram : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        // Set before the program is copied, because the path becomes part of the first command's
        // text.
        Ran = Dir.filePath("ran");
        TrayLog = Dir.filePath("tray.log");
        Binary = ProgramCopy(QUORVANE_BINARY, Dir.path(),
                             "A touch\tExecute Program\tsh -c 'echo run >> " + Ran.toUtf8() +
                                 "'\tCtrl+Alt+K\tYes\n"
                                 "Inactive\tExecute Program\tfalse\tCtrl+F9\tNo\n"
                                 "Keypad\tExecute Program\tfalse\tShift+Win+Num 1\tYes\n");
        ASSERT_FALSE(Binary.isEmpty());
    }

    // The program must end while the temporary directory with its binary and logs still exists,
    // and the members are destroyed only after this.
    void TearDown() override { EXPECT_TRUE(EndProgram(Program.get())); }

    // Starts the program and waits until it answers messages.
    void Start() {
        // A process environment that is set replaces the inherited one, so it starts from the
        // system's. Without that the program would lose the display and the bus address.
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QUORVANE_TRAY_LOG", TrayLog);
        Program = std::make_unique<QProcess>();
        Program->setProcessEnvironment(environment);
        Program->start(Binary, {});
        ASSERT_TRUE(Program->waitForStarted());
        // A started process may still be setting itself up, so messages are sent only once it
        // answers.
        ASSERT_TRUE(WaitFor([] { return InstanceAnswers(); }))
            << Program->readAllStandardError().toStdString();
    }

    // Waits until the program's shortcuts are bound; their ids.
    static QStringList BoundIds() {
        QStringList ids;
        WaitFor([&] {
            // A session's creation is answered by a Response too, but without shortcuts in its
            // results, so that one is passed over. On a timeout the list stays empty.
            for (const auto& response : TStandinPortal::Records("Response"))
                if (response["args"].toArray()[1].toObject().contains("shortcuts")) {
                    ids.clear();
                    for (const auto& shortcut :
                         response["args"].toArray()[1].toObject()["shortcuts"].toArray())
                        ids << shortcut.toArray()[0].toString();
                    return true;
                }
            return false;
        });
        return ids;
    }

    // Each run appends one line. A missing file means that the command has not run yet and counts
    // as 0.
    int Runs() const {
        QFile file(Ran);
        return file.open(QIODevice::ReadOnly) ? file.readAll().count("run\n") : 0;
    }

    // The second frame serves as the mark of one animation, so its entries in the tray log are
    // counted.
    int AnimationsPlayed() const {
        QFile file(TrayLog);
        return file.open(QIODevice::ReadOnly) ? file.readAll().count("icon=frame2") : 0;
    }

    // Starts a second process of the same binary, which hands the request to the running one and
    // reports through its exit status.
    TRun Activate(const QString& index) { return RunTool(Binary, {"--activate", index}); }

    QTemporaryDir Dir;
    QString Binary;
    QString Ran;
    QString TrayLog;
    std::unique_ptr<QProcess> Program;
    TStandinPortal Portal;
};

TEST_F(WaylandProgram, BindsTheActiveCommandsAndRunsOneOnceWhenActivated) {
    Start();
    // The order of the list is kept, and the inactive command between the two is left out.
    EXPECT_EQ(BoundIds(), (QStringList{"A touch", "Keypad"}));
    ASSERT_EQ(Portal.Activate("A touch"), 1u);
    // The command and the tray icon take effect at different times, so one wait covers both.
    ASSERT_TRUE(WaitFor([&] { return Runs() == 1 && AnimationsPlayed() == 1; }))
        << "runs " << Runs() << ", animations " << AnimationsPlayed();
    Portal.Deactivate("A touch");
    // Half a second more for a second run or animation to appear, since the released key must
    // start neither.
    WaitFor([] { return false; }, 500);
    EXPECT_EQ(Runs(), 1);
    EXPECT_EQ(AnimationsPlayed(), 1);
}

TEST_F(WaylandProgram, ActivateRunsACommandAndSaysWhatHappened) {
    Start();
    const TRun acted = Activate("0");
    EXPECT_EQ(acted.Status, 0) << acted.Errors.toStdString();
    // Status 0 comes back without waiting for the shell to finish, so its output is awaited
    // separately.
    EXPECT_TRUE(WaitFor([&] { return Runs() == 1; }));
    EXPECT_TRUE(WaitFor([&] { return AnimationsPlayed() == 1; }));

    // The list has three lines, but the inactive one takes no index, which makes "Keypad" number
    // 1.
    const TRun noCommand = Activate("2"); // two active commands: 0 and 1
    EXPECT_EQ(noCommand.Status, 1);
    EXPECT_TRUE(noCommand.Errors.contains("not a command")) << noCommand.Errors.toStdString();

    ASSERT_TRUE(EndProgram(Program.get()));
    // With no program running the status is 2, distinct from the 1 for a bad index, and the
    // unchanged count below shows that the second process did not run the command itself.
    EXPECT_EQ(Activate("0").Status, 2);
    EXPECT_EQ(Runs(), 1);
}

TEST_F(WaylandProgram, WithoutADisplayItSaysSoAndExits1) {
    // Names in Unset are removed first, then the NAME=value pairs in Set are added, all on a fresh
    // copy of the system environment for each case.
    struct TCase {
        const char* Name;
        QStringList Unset;
        QStringList Set;
    };
    // The second case keeps the Wayland display, so it also shows that an explicit choice of X11
    // does not fall back to Wayland.
    const TCase cases[] = {
        {"no display", {"WAYLAND_DISPLAY", "DISPLAY", "XDG_SESSION_TYPE"}, {}},
        {"X11 asked for, none there", {"DISPLAY"}, {"QUORVANE_BACKEND=x11"}},
        {"an unknown backend", {}, {"QUORVANE_BACKEND=windows"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto environment = QProcessEnvironment::systemEnvironment();
        for (const QString& name : c.Unset)
            environment.remove(name);
        // "QUORVANE_BACKEND=x11" splits into "QUORVANE_BACKEND" and "x11". The second part runs to
        // the end of the text, so a value may itself contain an equals sign.
        for (const QString& pair : c.Set)
            environment.insert(pair.section('=', 0, 0), pair.section('=', 1));
        const TRun run = RunTool(Binary, {}, 15000, environment);
        EXPECT_EQ(run.Status, 1);
        // One newline means one line: a plain message, with no further output from Qt around it.
        EXPECT_EQ(run.Errors.count('\n'), 1) << run.Errors.toStdString();
        EXPECT_TRUE(run.Errors.startsWith("quorvane: ")) << run.Errors.toStdString();
    }
}

TEST_F(WaylandProgram, ATrayIconIsShownAndNoWordSaidOfItsAbsence) {
    Start();
    EXPECT_TRUE(WaitFor([&] { return QFile(TrayLog).size() > 0; }));
    // The complaint about a missing tray could come late, so its absence is judged only after five
    // seconds.
    WaitFor([] { return false; }, 5000);
    const QString errors = Program->readAllStandardError();
    EXPECT_FALSE(errors.contains("without a tray icon")) << errors.toStdString();
    QFile log(TrayLog);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray calls = log.readAll();
    // Cuts the log from the first NIM_ADD to the end of that line, so that the result checked is
    // the one of adding the icon and not of a later call.
    const QByteArray added = calls.mid(calls.indexOf("NIM_ADD")).split('\n').value(0);
    EXPECT_TRUE(added.endsWith("-> ok")) << calls.toStdString();
}

// Under with-weston --without org.freedesktop.portal.GlobalShortcuts, and with no tray host.
TEST_F(WaylandProgram, WithoutGlobalShortcutsOrATrayItSaysSoOnceAndKeepsRunning) {
    const QString notifications = Dir.filePath("notifications.log");
    // Started before the program, so that no early notification is missed, and held until the test
    // ends.
    const auto server = NotificationServer(notifications);
    ASSERT_TRUE(server) << "no notification server";
    Start();
    // Five seconds give a repeated message time to appear, without which a count of exactly one
    // would prove little.
    WaitFor([] { return false; }, 5000);
    ASSERT_EQ(Program->state(), QProcess::Running);
    const QString errors = Program->readAllStandardError();
    EXPECT_EQ(errors.count("hot keys are off"), 1) << errors.toStdString();
    EXPECT_EQ(errors.count("quorvane --show-editor"), 1) << errors.toStdString();
    const QByteArray notified = ReadBytes(notifications);
    // Two notifications in all, one for each text below, so a third of any kind fails the test as
    // well.
    EXPECT_EQ(notified.count("Notify"), 2) << notified.toStdString();
    EXPECT_EQ(notified.count("hot keys are off"), 1) << notified.toStdString();
    EXPECT_EQ(notified.count("quorvane --show-editor"), 1) << notified.toStdString();
    // Command 1 is "Keypad", which runs false. The status is 0 all the same, as it tells that the
    // command was started and not how it ended.
    EXPECT_EQ(Activate("1").Status, 0);
}

} // namespace

int main(int argc, char** argv) {
    // Made before the tests because the processes they start and the bus calls they make need an
    // application object.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
