// SPDX-License-Identifier: GPL-3.0-or-later
#include "faketrayservice.h"

// Models a notification area: FShown holds the visible icons by window and id, and Calls logs the
// requests in order. NotifyIcon adds, modifies and deletes icons, refusing to add one twice or to
// touch one that is not shown. The click methods go through Report, which posts mouse messages to
// the icon's window only if the icon has asked for them.
bool TFakeTrayService::NotifyIcon(std::uint32_t message, const TNotifyIconData& data) {
    const std::pair key{data.Window, data.Id};
    auto found = FShown.find(key);
    bool result = false;
    if (message == NIM_ADD && found == FShown.end() && FWindows.IsWindow(data.Window)) {
        FShown[key] = data;
        result = true;
    } else if (message == NIM_MODIFY && found != FShown.end()) {
        // Only the fields named by the flags are taken over; the others keep their earlier values,
        // whatever data holds.
        TNotifyIconData& shown = found->second;
        if (data.Flags & NIF_MESSAGE)
            shown.CallbackMessage = data.CallbackMessage;
        if (data.Flags & NIF_ICON)
            shown.Icon = data.Icon;
        if (data.Flags & NIF_TIP)
            shown.Tip = data.Tip;
        // Flags accumulate, so a later change of the tip alone does not stop the click messages.
        shown.Flags |= data.Flags;
        result = true;
    } else if (message == NIM_DELETE && found != FShown.end()) {
        FShown.erase(found);
        result = true;
    }
    // Refused requests are logged as well, with result false.
    Calls.push_back({TRequest::NotifyIcon, message, data, nullptr, result});
    return result;
}

void TFakeTrayService::SetMenu(TWindowHandle window, std::uint32_t id, QMenu* menu) {
    TNotifyIconData data;
    data.Window = window;
    data.Id = id;
    Calls.push_back({TRequest::SetMenu, 0, data, menu, true});
}

void TFakeTrayService::PopupMenu(QMenu& menu) {
    Calls.push_back({TRequest::PopupMenu, 0, {}, &menu, true});
    // Runs inside the call, after the log entry is made, so the callback can act on the menu
    // before PopupMenu returns.
    if (WhileMenuOpen)
        WhileMenuOpen(menu);
}

bool TFakeTrayService::Click(TWindowHandle window, std::uint32_t id) {
    return Report(window, id, WM_LBUTTONDOWN, WM_LBUTTONUP);
}

// Posts the double-click press and its release only; the first click of the pair needs a Click
// beforehand.
bool TFakeTrayService::DoubleClick(TWindowHandle window, std::uint32_t id) {
    return Report(window, id, WM_LBUTTONDBLCLK, WM_LBUTTONUP);
}

bool TFakeTrayService::ContextClick(TWindowHandle window, std::uint32_t id) {
    return Report(window, id, WM_RBUTTONDOWN, WM_RBUTTONUP);
}

bool TFakeTrayService::MiddleClick(TWindowHandle window, std::uint32_t id) {
    return Report(window, id, WM_MBUTTONDOWN, WM_MBUTTONUP);
}

bool TFakeTrayService::Shown(TWindowHandle window, std::uint32_t id) const {
    return FShown.contains({window, id});
}

// Throws std::out_of_range when the icon is not shown, so check Shown first. The reference ends
// with the icon's NIM_DELETE.
const TNotifyIconData& TFakeTrayService::Icon(TWindowHandle window, std::uint32_t id) const {
    return FShown.at({window, id});
}

std::vector<TFakeTrayService::TCall> TFakeTrayService::NotifyCalls() const {
    std::vector<TCall> calls;
    for (const TCall& call : Calls)
        if (call.Request == TRequest::NotifyIcon)
            calls.push_back(call);
    return calls;
}

// Posts two messages under the icon's own callback number, with the icon id as wParam and the
// mouse message as lParam. They are posted, not sent, so the window sees them only when its queue
// is dispatched. Returns false for an icon that is not shown or never set NIF_MESSAGE.
bool TFakeTrayService::Report(TWindowHandle window, std::uint32_t id, std::int32_t first,
                              std::int32_t second) {
    auto found = FShown.find({window, id});
    if (found == FShown.end() || !(found->second.Flags & NIF_MESSAGE))
        return false;
    const std::uint32_t message = found->second.CallbackMessage;
    FWindows.PostMessage(window, message, id, first);
    FWindows.PostMessage(window, message, id, second);
    return true;
}
