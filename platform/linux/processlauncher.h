// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "programlauncher.h"

#include <memory>
#include <sys/types.h>
#include <unordered_map>

class QSocketNotifier;

// Programs started with posix_spawn, each in a session of its own with default signal handling
// and only fds 0-2; documents and addresses go to xdg-open. Children are reaped from the event
// loop as they end, so none is left a zombie and no intermediate process is forked.
class TProcessLauncher : public TProgramLauncher {
public:
    TProcessLauncher();
    ~TProcessLauncher() override;
    TProcessLauncher(const TProcessLauncher&) = delete;
    TProcessLauncher& operator=(const TProcessLauncher&) = delete;

    TOutcome StartProgram(const std::vector<std::string>& words) override;
    TOutcome OpenDocument(const std::string& target) override;
    bool IsProgramFile(const std::string& path) const override;

    // Children started and not yet reaped.
    std::size_t Running() const { return FChildren.size(); }

private:
    void Watch(pid_t child);
    void Reap(pid_t child);
    void ReapEnded();

    // pidfd notifiers by child; nullptr where the kernel has no pidfd (reaped on the next start).
    std::unordered_map<pid_t, std::unique_ptr<QSocketNotifier>> FChildren;
};
