// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The ExitWindowsEx flags that ExitWindows takes.
inline constexpr unsigned EWX_LOGOFF = 0;
inline constexpr unsigned EWX_SHUTDOWN = 1;
inline constexpr unsigned EWX_REBOOT = 2;

// Shuts down, reboots or logs off as ExitWindowsEx does, with its EWX_ flags. The desktop may
// refuse (its policy decides, without asking the user); that is reported on stderr, not here.
class TSessionManager {
public:
    virtual ~TSessionManager() = default;
    virtual void ExitWindows(unsigned flags) = 0;
};
