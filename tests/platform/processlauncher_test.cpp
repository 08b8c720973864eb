// SPDX-License-Identifier: GPL-3.0-or-later
#include "processlauncher.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Starts real programs through TProcessLauncher and checks what they inherit, that they are reaped
// and how failed starts are reported. Children are reaped from the Qt event loop, so Eventually
// keeps processing events while it waits for a condition, and main creates the QCoreApplication
// first. Started programs report back through files in a scratch folder.
bool Eventually(const std::function<bool()>& done) {
    QDeadlineTimer deadline(10000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // processEvents returns at once when nothing is pending, so the short sleep after it keeps
        // the wait from spinning.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        usleep(2000);
    }
    return true;
}

// A file that can't be opened reads as empty.
QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The field "name:\t..." of /proc/PID/status.
QByteArray StatusField(const QByteArray& status, const QByteArray& name) {
    // The colon is part of the match, so a longer field name with the same start is not taken.
    // "SigBlk:\t0000" gives "0000".
    for (const auto& line : status.split('\n'))
        if (line.startsWith(name + ":"))
            return line.mid(name.size() + 1).trimmed();
    return {};
}

class ProcessLauncherTest : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return Scratch.filePath(name); }

    // Declared before Launcher, so the folder is still there while the launcher is destroyed.
    QTemporaryDir Scratch;
    TProcessLauncher Launcher;
};

// What a started program inherits: no session, signal state or descriptor of ours.
TEST_F(ProcessLauncherTest, StartsInASessionOfItsOwnWithDefaultSignalsAndOnlyThreeFds) {
    const int leaked = open("/dev/null", O_RDONLY); // deliberately without O_CLOEXEC
    ASSERT_GE(leaked, 3);
    // An ignored signal and a blocked signal mask both survive exec, so the child would have them
    // too unless the launcher resets them.
    std::signal(SIGPIPE, SIG_IGN);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    sigprocmask(SIG_BLOCK, &blocked, nullptr);

    const auto out = Path("child").toStdString();
    // The word "sh" becomes $0 and the path $1. The descriptor list is written last and renamed
    // into place, so once child.fds exists all three reports are complete.
    const auto started = Launcher.StartProgram(
        {"/bin/sh", "-c",
         "cat /proc/self/status > \"$1.status\"; cat /proc/self/stat > \"$1.stat\"; "
         "out=$1; open=''; fd=0; while [ $fd -lt 256 ]; do "
         "[ -e /proc/$$/fd/$fd ] && open=\"$open $fd\"; fd=$((fd + 1)); done; "
         "echo $open > \"$out.fds.part\"; mv \"$out.fds.part\" \"$out.fds\"",
         "sh", out});

    // Our own signal state is restored before the assertions, as a failing one leaves the test at
    // once.
    sigprocmask(SIG_UNBLOCK, &blocked, nullptr);
    std::signal(SIGPIPE, SIG_DFL);
    close(leaked);
    ASSERT_TRUE(started.Ok) << started.Error;
    ASSERT_TRUE(Eventually([&] { return QFile::exists(Path("child.fds")); }));
    EXPECT_TRUE(Eventually([&] { return Launcher.Running() == 0; }));

    EXPECT_EQ(Read(Path("child.fds")).trimmed(), "0 1 2");

    const auto status = Read(Path("child.status"));
    EXPECT_EQ(StatusField(status, "SigBlk").toULongLong(nullptr, 16), 0u);
    // The mask is hexadecimal, with signal n at bit n - 1.
    EXPECT_EQ(StatusField(status, "SigIgn").toULongLong(nullptr, 16) & (1ull << (SIGPIPE - 1)), 0u)
        << "SIGPIPE stays ignored in the started program";

    const auto stat = Read(Path("child.stat"));
    // The program name in parentheses may hold blanks, so splitting starts after the last ')'.
    // From there the fields are state, parent, process group and session, which makes the session
    // number 3.
    const auto fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    ASSERT_GT(fields.size(), 3);
    EXPECT_NE(fields[3].toLong(), static_cast<long>(getsid(0))) << "still in our session";
}

TEST_F(ProcessLauncherTest, ReapsEveryChildFromTheEventLoop) {
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(Launcher.StartProgram({"true"}).Ok);
    EXPECT_TRUE(Eventually([&] { return Launcher.Running() == 0; }));
    // No child of ours is left, not even a zombie.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    // waitpid would have returned 0 for a running child and a process id for a zombie; ECHILD says
    // there was none to wait for.
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(ProcessLauncherTest, ReportsWhatCannotStart) {
    // In turn: a missing path, a bare name not found on PATH, a folder, and no words at all.
    const std::vector<std::vector<std::string>> cases = {
        {Path("no such program").toStdString()},
        {"quorvane-test-no-such-program-on-path"},
        {Scratch.path().toStdString()},
        {},
    };
    for (const auto& words : cases) {
        const auto started = Launcher.StartProgram(words);
        EXPECT_FALSE(started.Ok) << (words.empty() ? "" : words.front());
        EXPECT_FALSE(started.Error.empty());
    }
    EXPECT_EQ(Launcher.Running(), 0u);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
