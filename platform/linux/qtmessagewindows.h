#pragma once

#include "messagewindows.h"

#include <QObject>

#include <map>
#include <memory>
#include <string>

// Message windows whose posted messages wait in the Qt event loop.
class TQtMessageWindows : public TMessageWindows {
public:
    TQtMessageWindows() = default;
    // Destroys the windows still there, so their owners see WM_DESTROY.
    ~TQtMessageWindows() override;
    TQtMessageWindows(const TQtMessageWindows&) = delete;
    TQtMessageWindows& operator=(const TQtMessageWindows&) = delete;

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

private:
    // Shared so a procedure may destroy its own window while it runs.
    std::map<TWindowHandle, std::shared_ptr<TWindowProcedure>> FWindows;
    std::map<std::string, std::uint32_t> FRegisteredMessages;
    TWindowHandle FLastHandle = 0;
    QObject FQueue; // posted messages die with it
};
