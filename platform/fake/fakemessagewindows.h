// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "messagewindowregistry.h"

#include <deque>
#include <vector>

// Message windows in memory: posted messages wait until DispatchPosted, and every call that
// reaches a window is recorded.
class TFakeMessageWindows : public TMessageWindowRegistry {
public:
    struct TCall {
        TWindowHandle Window;
        TMessage Message;
        bool operator==(const TCall&) const = default;
    };

    TWindowHandle CreateWindow(TWindowProcedure procedure) override;
    void DestroyWindow(TWindowHandle window) override;
    bool PostMessage(TWindowHandle window, std::uint32_t msg, std::uint32_t wParam,
                     std::int32_t lParam) override;
    std::int32_t DefWindowProc(TWindowHandle window, std::uint32_t msg, std::uint32_t wParam,
                               std::int32_t lParam) override;

    // Delivers the posted messages in order, including those posted meanwhile; returns how many
    // reached a window.
    int DispatchPosted();

    std::vector<TWindowHandle> Created;
    std::vector<TWindowHandle> Destroyed;
    std::vector<TCall> Delivered; // every message that reached a procedure, with its result
    std::vector<TCall> DefaultHandled;
    std::deque<TCall> Posted;
    std::int32_t DefaultResult = 0; // what DefWindowProc gives

protected:
    void OnDelivered(TWindowHandle window, const TMessage& message) override {
        Delivered.push_back({window, message});
    }
};
