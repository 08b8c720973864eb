#pragma once

#include "messagewindows.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Message windows in memory: posted messages wait until DispatchPosted, and every call that
// reaches a window is recorded.
class TFakeMessageWindows : public TMessageWindows {
public:
    struct TCall {
        TWindowHandle Window;
        TMessage Message;
        bool operator==(const TCall&) const = default;
    };

    TWindowHandle CreateWindow(TWindowProcedure procedure) override;
    void DestroyWindow(TWindowHandle window) override;
    bool IsWindow(TWindowHandle window) const override;
    std::int32_t SendMessage(TWindowHandle window, std::uint32_t msg, std::uint32_t wParam,
                             std::int32_t lParam) override;
    bool PostMessage(TWindowHandle window, std::uint32_t msg, std::uint32_t wParam,
                     std::int32_t lParam) override;
    std::int32_t DefWindowProc(TWindowHandle window, std::uint32_t msg, std::uint32_t wParam,
                               std::int32_t lParam) override;
    std::uint32_t RegisterWindowMessage(std::string_view name) override;

    // Delivers the posted messages in order, including those posted meanwhile; returns how many
    // reached a window.
    int DispatchPosted();

    std::vector<TWindowHandle> Created;
    std::vector<TWindowHandle> Destroyed;
    std::vector<TCall> Delivered; // every message that reached a procedure, with its result
    std::vector<TCall> DefaultHandled;
    std::deque<TCall> Posted;
    std::int32_t DefaultResult = 0; // what DefWindowProc gives

private:
    std::map<TWindowHandle, std::shared_ptr<TWindowProcedure>> FWindows;
    std::map<std::string, std::uint32_t> FRegisteredMessages;
    TWindowHandle FLastHandle = 0;
};
