// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakemessagewindows.h"

// Adds records and a manual message queue to the window registry. PostMessage only queues; nothing
// reaches a window procedure until DispatchPosted sends it through the registry's SendMessage.
// Windows are checked both on posting and on delivery, as one may be destroyed in between.
TWindowHandle TFakeMessageWindows::CreateWindow(TWindowProcedure procedure) {
    const TWindowHandle handle = TMessageWindowRegistry::CreateWindow(std::move(procedure));
    Created.push_back(handle);
    return handle;
}

void TFakeMessageWindows::DestroyWindow(TWindowHandle window) {
    // An unknown or already destroyed window leaves no record in Destroyed.
    if (!IsWindow(window))
        return;
    TMessageWindowRegistry::DestroyWindow(window);
    Destroyed.push_back(window);
}

bool TFakeMessageWindows::PostMessage(TWindowHandle window, std::uint32_t msg, std::uint32_t wParam,
                                      std::int32_t lParam) {
    if (!IsWindow(window))
        return false;
    Posted.push_back({window, {msg, wParam, lParam, 0}});
    return true;
}

std::int32_t TFakeMessageWindows::DefWindowProc(TWindowHandle window, std::uint32_t msg,
                                                std::uint32_t wParam, std::int32_t lParam) {
    DefaultHandled.push_back({window, {msg, wParam, lParam, DefaultResult}});
    return DefaultResult;
}

int TFakeMessageWindows::DispatchPosted() {
    int delivered = 0;
    while (!Posted.empty()) {
        // Copied before the pop, which would end the life of a referenced element. The procedure
        // may also post more while it runs, and the loop picks that up.
        const TCall call = Posted.front();
        Posted.pop_front();
        // Messages for a window destroyed since the post are dropped and not counted.
        if (IsWindow(call.Window)) {
            SendMessage(call.Window, call.Message.Msg, call.Message.WParam, call.Message.LParam);
            ++delivered;
        }
    }
    return delivered;
}
