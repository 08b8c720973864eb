// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "messagewindows.h"

#include <cstdint>
#include <string>

class QMenu;

inline constexpr std::uint32_t NIM_ADD = 0;
inline constexpr std::uint32_t NIM_MODIFY = 1;
inline constexpr std::uint32_t NIM_DELETE = 2;

inline constexpr std::uint32_t NIF_MESSAGE = 1;
inline constexpr std::uint32_t NIF_ICON = 2;
inline constexpr std::uint32_t NIF_TIP = 4;

// The mouse messages a tray icon's callback carries in lParam.
inline constexpr std::int32_t WM_MOUSEMOVE = 0x0200;
inline constexpr std::int32_t WM_LBUTTONDOWN = 0x0201;
inline constexpr std::int32_t WM_LBUTTONUP = 0x0202;
inline constexpr std::int32_t WM_LBUTTONDBLCLK = 0x0203;
inline constexpr std::int32_t WM_RBUTTONDOWN = 0x0204;
inline constexpr std::int32_t WM_RBUTTONUP = 0x0205;
inline constexpr std::int32_t WM_RBUTTONDBLCLK = 0x0206;
inline constexpr std::int32_t WM_MBUTTONDOWN = 0x0207;
inline constexpr std::int32_t WM_MBUTTONUP = 0x0208;
inline constexpr std::int32_t WM_MBUTTONDBLCLK = 0x0209;

inline constexpr std::uint32_t WM_USER = 0x0400;

// The longest tip the tray takes, in bytes.
inline constexpr std::size_t MaxTipLength = 63;

// One icon in the notification area, known by its window and id.
struct TNotifyIconData {
    TWindowHandle Window = 0;
    std::uint32_t Id = 0;
    std::uint32_t Flags = 0; // NIF_*: which of the fields below count
    std::uint32_t CallbackMessage = 0;
    std::string Icon; // the bytes of an icon (.ico) file; empty for no picture
    std::string Tip;  // at most MaxTipLength bytes

    bool operator==(const TNotifyIconData&) const = default;
};

// The notification area. Mouse activity on an icon with NIF_MESSAGE is posted to its window as
// CallbackMessage, wParam the id and lParam one of the mouse messages above.
class TTrayService {
public:
    virtual ~TTrayService() = default;

    // NIM_ADD shows the icon, NIM_MODIFY changes it, NIM_DELETE removes it. False when refused:
    // an icon added twice, or modified or removed while not there.
    virtual bool NotifyIcon(std::uint32_t message, const TNotifyIconData& data) = 0;

    // The menu of the icon (window, id), or none. Tray hosts that show an icon's menu themselves
    // are given it; the icon need not be there yet.
    virtual void SetMenu(TWindowHandle window, std::uint32_t id, QMenu* menu) = 0;

    // Opens the menu at the mouse pointer and returns once it has closed. Where the tray host
    // shows the menu itself, returns at once.
    virtual void PopupMenu(QMenu& menu) = 0;
};
