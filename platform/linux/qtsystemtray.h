// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "statusnotifieritem.h"
#include "trayservice.h"

#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The notification area through QSystemTrayIcon, on either tray protocol: the X11 one, where
// the icon is a window docked in the tray host, or the D-Bus one (StatusNotifierItem), where
// the host draws the icon and shows its menu itself. On a session bus other users reach, the
// icons are items of our own that answer only this user, and the program shows the menu.
class TQtSystemTray : public TTrayService {
public:
    // Who serves the D-Bus tray protocol: nobody (the X11 protocol), Qt, or our own items.
    enum class TDBusTray { None, ByQt, OwnItems };

    explicit TQtSystemTray(TMessageWindows& windows);
    ~TQtSystemTray() override;
    TQtSystemTray(const TQtSystemTray&) = delete;
    TQtSystemTray& operator=(const TQtSystemTray&) = delete;

    bool NotifyIcon(std::uint32_t message, const TNotifyIconData& data) override;
    void SetMenu(TWindowHandle window, std::uint32_t id, QMenu* menu) override;
    void PopupMenu(QMenu& menu) override;

    // A balloon from the first icon shown, where the desktop has no notification server.
    void ShowBalloon(const std::string& title, const std::string& text);

    // Whether the tray host shows the menus itself (the D-Bus protocol, on a bus no other user
    // reaches).
    bool HostShowsMenu() const { return FDBusTray == TDBusTray::ByQt; }
    // The tray icon of (window, id) while it is there, for tests and geometry queries.
    QSystemTrayIcon* Find(TWindowHandle window, std::uint32_t id) const;

private:
    using TKey = std::pair<TWindowHandle, std::uint32_t>;
    struct TShown {
        std::unique_ptr<QSystemTrayIcon> Icon;     // or, on a bus others reach,
        std::unique_ptr<TStatusNotifierItem> Item; // one exported by us
        std::uint32_t CallbackMessage = 0;
        bool Reports = false; // NIF_MESSAGE was given
    };

    void Apply(TShown& shown, const TNotifyIconData& data);
    const QIcon& IconOf(const std::string& bytes);
    void Report(TKey key, QSystemTrayIcon::ActivationReason reason);
    void Report(TKey key, TStatusNotifierItem::TRequest request);

    TMessageWindows& FWindows;
    const TDBusTray FDBusTray;
    std::map<TKey, TShown> FShown;
    std::map<TKey, QPointer<QMenu>> FMenus;
    // The pictures shown last, the most recent first, each decoded once: Qt's pixmap cache
    // keeps what it draws under the key of the pixmap drawn, so decoding every frame of an
    // animation anew would leave one more copy there at each change, megabytes in a day.
    static constexpr std::size_t RecentIconCount = 16;
    std::vector<std::pair<std::string, QIcon>> FRecentIcons;
};
