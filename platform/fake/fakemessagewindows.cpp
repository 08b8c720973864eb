#include "fakemessagewindows.h"

#include <cctype>

TWindowHandle TFakeMessageWindows::CreateWindow(TWindowProcedure procedure) {
    const TWindowHandle handle = ++FLastHandle;
    FWindows.emplace(handle, std::make_shared<TWindowProcedure>(std::move(procedure)));
    Created.push_back(handle);
    return handle;
}

void TFakeMessageWindows::DestroyWindow(TWindowHandle window) {
    if (!IsWindow(window))
        return;
    SendMessage(window, WM_DESTROY, 0, 0);
    FWindows.erase(window);
    Destroyed.push_back(window);
}

bool TFakeMessageWindows::IsWindow(TWindowHandle window) const {
    return FWindows.contains(window);
}

std::int32_t TFakeMessageWindows::SendMessage(TWindowHandle window, std::uint32_t msg,
                                              std::uint32_t wParam, std::int32_t lParam) {
    auto found = FWindows.find(window);
    if (found == FWindows.end())
        return 0;
    const std::shared_ptr<TWindowProcedure> procedure = found->second;
    TMessage message{msg, wParam, lParam, 0};
    if (*procedure)
        (*procedure)(message);
    Delivered.push_back({window, message});
    return message.Result;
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

std::uint32_t TFakeMessageWindows::RegisterWindowMessage(std::string_view name) {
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

int TFakeMessageWindows::DispatchPosted() {
    int delivered = 0;
    while (!Posted.empty()) {
        const TCall call = Posted.front();
        Posted.pop_front();
        if (IsWindow(call.Window)) {
            SendMessage(call.Window, call.Message.Msg, call.Message.WParam, call.Message.LParam);
            ++delivered;
        }
    }
    return delivered;
}
