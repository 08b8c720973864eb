// SPDX-License-Identifier: GPL-3.0-or-later
#include "qtmessagewindows.h"

#include <QMetaObject>

bool TQtMessageWindows::PostMessage(TWindowHandle window, std::uint32_t msg, std::uint32_t wParam,
                                    std::int32_t lParam) {
    if (!IsWindow(window))
        return false;
    // Looked up again on delivery: the window may be gone by then.
    return QMetaObject::invokeMethod(
        &FQueue, [this, window, msg, wParam, lParam] { SendMessage(window, msg, wParam, lParam); },
        Qt::QueuedConnection);
}

std::int32_t TQtMessageWindows::DefWindowProc(TWindowHandle, std::uint32_t, std::uint32_t,
                                              std::int32_t) {
    return 0;
}
