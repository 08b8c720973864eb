// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "trayservice.h"

#include <functional>
#include <map>
#include <utility>
#include <vector>

// The notification area in memory, with the real service's refusals. Every request is recorded
// in order; Click and its kin play the tray host's part.
class TFakeTrayService : public TTrayService {
public:
    enum class TRequest { NotifyIcon, SetMenu, PopupMenu };
    struct TCall {
        TRequest Request = TRequest::NotifyIcon;
        std::uint32_t Message = 0; // NotifyIcon only
        TNotifyIconData Data;      // NotifyIcon only; Window and Id also for SetMenu
        QMenu* Menu = nullptr;     // SetMenu and PopupMenu
        bool Result = true;
        bool operator==(const TCall&) const = default;
    };

    explicit TFakeTrayService(TMessageWindows& windows) : FWindows(windows) {}

    bool NotifyIcon(std::uint32_t message, const TNotifyIconData& data) override;
    void SetMenu(TWindowHandle window, std::uint32_t id, QMenu* menu) override;
    void PopupMenu(QMenu& menu) override;

    // The host's reports of a single click, a double click, a context request and a middle
    // click, posted as the real service posts them; false when the icon is not there.
    bool Click(TWindowHandle window, std::uint32_t id = 0);
    bool DoubleClick(TWindowHandle window, std::uint32_t id = 0);
    bool ContextClick(TWindowHandle window, std::uint32_t id = 0);
    bool MiddleClick(TWindowHandle window, std::uint32_t id = 0);

    bool Shown(TWindowHandle window, std::uint32_t id = 0) const;
    // What the tray shows for the icon now; only while Shown.
    const TNotifyIconData& Icon(TWindowHandle window, std::uint32_t id = 0) const;
    // The NotifyIcon calls alone.
    std::vector<TCall> NotifyCalls() const;

    std::vector<TCall> Calls;
    // Runs inside PopupMenu, as if the menu were open: a test closes it or looks at it here.
    std::function<void(QMenu&)> WhileMenuOpen;

private:
    bool Report(TWindowHandle window, std::uint32_t id, std::int32_t first, std::int32_t second);

    TMessageWindows& FWindows;
    std::map<std::pair<TWindowHandle, std::uint32_t>, TNotifyIconData> FShown;
};
