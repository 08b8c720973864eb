#include "qtmessagewindows.h"

#include <QMetaObject>

#include <cctype>

TQtMessageWindows::~TQtMessageWindows() {
    while (!FWindows.empty())
        DestroyWindow(FWindows.begin()->first);
}

TWindowHandle TQtMessageWindows::CreateWindow(TWindowProcedure procedure) {
    const TWindowHandle handle = ++FLastHandle;
    FWindows.emplace(handle, std::make_shared<TWindowProcedure>(std::move(procedure)));
    return handle;
}

void TQtMessageWindows::DestroyWindow(TWindowHandle window) {
    if (!IsWindow(window))
        return;
    SendMessage(window, WM_DESTROY, 0, 0);
    FWindows.erase(window);
}

bool TQtMessageWindows::IsWindow(TWindowHandle window) const {
    return FWindows.contains(window);
}

std::int32_t TQtMessageWindows::SendMessage(TWindowHandle window, std::uint32_t msg,
                                            std::uint32_t wParam, std::int32_t lParam) {
    auto found = FWindows.find(window);
    if (found == FWindows.end())
        return 0;
    const std::shared_ptr<TWindowProcedure> procedure = found->second;
    TMessage message{msg, wParam, lParam, 0};
    if (*procedure)
        (*procedure)(message);
    return message.Result;
}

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

std::uint32_t TQtMessageWindows::RegisterWindowMessage(std::string_view name) {
    std::string key(name);
    for (char& c : key)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (auto found = FRegisteredMessages.find(key); found != FRegisteredMessages.end())
        return found->second;
    const std::uint32_t number =
        FirstRegisteredMessage + static_cast<std::uint32_t>(FRegisteredMessages.size());
    if (name.empty() || number > 0xFFFF)
        return 0;
    FRegisteredMessages.emplace(std::move(key), number);
    return number;
}
