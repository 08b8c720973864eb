// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

using TWindowHandle = std::uint32_t; // 0 is no window

inline constexpr std::uint32_t WM_DESTROY = 2;
inline constexpr std::uint32_t WM_HOTKEY = 786;
inline constexpr std::uint32_t FirstRegisteredMessage = 0xC000;

// What a window procedure receives; the procedure sets Result.
struct TMessage {
    std::uint32_t Msg = 0;
    std::uint32_t WParam = 0;
    std::int32_t LParam = 0;
    std::int32_t Result = 0;

    bool operator==(const TMessage&) const = default;
};

using TWindowProcedure = std::function<void(TMessage&)>;

// Hidden windows that receive numbered messages. Every backend reports to a window handle.
class TMessageWindows {
public:
    virtual ~TMessageWindows() = default;
    // Handles are never reused within a run.
    virtual TWindowHandle CreateWindow(TWindowProcedure procedure) = 0;
    // Sends WM_DESTROY, then forgets the window and drops what was posted to it.
    virtual void DestroyWindow(TWindowHandle window) = 0;
    virtual bool IsWindow(TWindowHandle window) const = 0;
    // Runs the procedure now; 0 for a handle that is no window.
    virtual std::int32_t SendMessage(TWindowHandle window, std::uint32_t msg, std::uint32_t wParam,
                                     std::int32_t lParam) = 0;
    // Queues the message for the event loop; false for a handle that is no window.
    virtual bool PostMessage(TWindowHandle window, std::uint32_t msg, std::uint32_t wParam,
                             std::int32_t lParam) = 0;
    virtual std::int32_t DefWindowProc(TWindowHandle window, std::uint32_t msg,
                                       std::uint32_t wParam, std::int32_t lParam) = 0;
    // One number from 0xC000 up per distinct name, ignoring case; 0 when the range is used up.
    virtual std::uint32_t RegisterWindowMessage(std::string_view name) = 0;
};
