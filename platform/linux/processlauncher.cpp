// SPDX-License-Identifier: GPL-3.0-or-later
#include "processlauncher.h"

#include <QFileInfo>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Frees the spawn attributes and file actions however StartProgram returns.
class TSpawnSetup {
public:
    TSpawnSetup() {
        FAttributesMade = posix_spawnattr_init(&Attributes) == 0;
        FActionsMade = posix_spawn_file_actions_init(&Actions) == 0;
    }
    ~TSpawnSetup() {
        if (FAttributesMade)
            posix_spawnattr_destroy(&Attributes);
        if (FActionsMade)
            posix_spawn_file_actions_destroy(&Actions);
    }
    TSpawnSetup(const TSpawnSetup&) = delete;
    TSpawnSetup& operator=(const TSpawnSetup&) = delete;

    // A session of its own (the program outlives us and gets no terminal signals of ours), every
    // signal at its default and none blocked (we ignore SIGPIPE; a child must not inherit that),
    // standard input from /dev/null and nothing open beyond fds 0-2.
    int Prepare() {
        if (!FAttributesMade || !FActionsMade)
            return ENOMEM;
        sigset_t none;
        sigset_t all;
        sigemptyset(&none);
        sigfillset(&all);
        if (const int error = posix_spawnattr_setsigmask(&Attributes, &none))
            return error;
        if (const int error = posix_spawnattr_setsigdefault(&Attributes, &all))
            return error;
        if (const int error = posix_spawnattr_setflags(
                &Attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF))
            return error;
        if (const int error =
                posix_spawn_file_actions_addopen(&Actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0))
            return error;
        return posix_spawn_file_actions_addclosefrom_np(&Actions, STDERR_FILENO + 1);
    }

    posix_spawnattr_t Attributes;
    posix_spawn_file_actions_t Actions;

private:
    bool FAttributesMade = false;
    bool FActionsMade = false;
};

int OpenPidFd(pid_t child) {
#ifdef SYS_pidfd_open
    return static_cast<int>(syscall(SYS_pidfd_open, child, 0));
#else
    (void)child;
    errno = ENOSYS;
    return -1;
#endif
}

} // namespace

TProcessLauncher::TProcessLauncher() = default;

TProcessLauncher::~TProcessLauncher() {
    // Children still running are reaped by init (or the subreaper) once this process has gone.
    for (auto& [child, notifier] : FChildren) {
        waitpid(child, nullptr, WNOHANG);
        if (notifier) {
            const int fd = static_cast<int>(notifier->socket());
            notifier.reset();
            close(fd);
        }
    }
}

TOutcome TProcessLauncher::StartProgram(const std::vector<std::string>& words) {
    if (words.empty())
        return {false, "the command line names no program"};
    ReapEnded();
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (const auto& word : words)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);

    TSpawnSetup setup;
    if (const int error = setup.Prepare())
        return {false, std::strerror(error)};
    pid_t child = 0;
    // posix_spawnp looks the program up on PATH unless it holds a slash, as execvp does, and
    // reports a failed exec as its result.
    const int error =
        posix_spawnp(&child, argv[0], &setup.Actions, &setup.Attributes, argv.data(), environ);
    if (error != 0)
        return {false, words.front() + ": " + std::strerror(error)};
    Watch(child);
    return {};
}

TOutcome TProcessLauncher::OpenDocument(const std::string& target) {
    return StartProgram({"xdg-open", target});
}

void TProcessLauncher::Watch(pid_t child) {
    const int fd = OpenPidFd(child);
    if (fd < 0) {
        FChildren.emplace(child, nullptr);
        return;
    }
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    auto notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(),
                     [this, child] { Reap(child); });
    FChildren.emplace(child, std::move(notifier));
}

void TProcessLauncher::Reap(pid_t child) {
    const auto found = FChildren.find(child);
    if (found == FChildren.end())
        return;
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == 0)
        return;
    if (found->second) {
        // A notifier may not be deleted inside its own signal: the loop deletes it, then its fd
        // goes.
        QSocketNotifier* notifier = found->second.release();
        const int fd = static_cast<int>(notifier->socket());
        notifier->setEnabled(false);
        QObject::connect(notifier, &QObject::destroyed, [fd] { close(fd); });
        notifier->deleteLater();
    }
    FChildren.erase(found);
}

void TProcessLauncher::ReapEnded() {
    for (auto child = FChildren.begin(); child != FChildren.end();) {
        int status = 0;
        if (!child->second && waitpid(child->first, &status, WNOHANG) != 0)
            child = FChildren.erase(child);
        else
            ++child;
    }
}

bool TProcessLauncher::IsProgramFile(const std::string& path) const {
    const QFileInfo file(QString::fromStdString(path));
    return file.isFile() && file.isExecutable();
}
