// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "messagewindowregistry.h"

#include <QObject>

// Message windows whose posted messages wait in the Qt event loop.
class TQtMessageWindows : public TMessageWindowRegistry {
public:
    TQtMessageWindows() = default;
    // Destroys the windows still there, so their owners see WM_DESTROY.
    ~TQtMessageWindows() override { DestroyAllWindows(); }
    TQtMessageWindows(const TQtMessageWindows&) = delete;
    TQtMessageWindows& operator=(const TQtMessageWindows&) = delete;

    bool PostMessage(TWindowHandle window, std::uint32_t msg, std::uint32_t wParam,
                     std::int32_t lParam) override;
    std::int32_t DefWindowProc(TWindowHandle window, std::uint32_t msg, std::uint32_t wParam,
                               std::int32_t lParam) override;

private:
    QObject FQueue; // posted messages die with it
};
