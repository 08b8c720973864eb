// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "animatedtrayicon.h"
#include "fakekeyboard.h"
#include "fakemessagewindows.h"
#include "faketrayservice.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A tray icon on the fake tray, message windows and keyboard. No timer pool is installed:
// a test hands the animation its ticks itself, as the pool would.
class TrayIconTest : public testing::Test {
protected:
    using TCall = TFakeTrayService::TCall;

    TWindowHandle Window() { return icon->WindowHandle(); }

    // The NotifyIcon calls since the last Take.
    std::vector<TCall> Take() {
        std::vector<TCall> calls = tray.NotifyCalls();
        calls.erase(calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(FTaken));
        FTaken += calls.size();
        return calls;
    }

    void Tick(std::uint16_t elapsed) {
        TTimerTickMessage tick;
        tick.Elapsed = elapsed;
        icon->Animation().Dispatch(tick);
    }

    TFakeMessageWindows windows;
    TFakeTrayService tray{windows};
    TFakeKeyboard keyboard;
    std::unique_ptr<TAnimatedTrayIcon> icon =
        std::make_unique<TAnimatedTrayIcon>(windows, tray, keyboard);

private:
    std::size_t FTaken = 0;
};
