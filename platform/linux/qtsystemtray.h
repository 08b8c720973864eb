#pragma once

#include "trayservice.h"

#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>

#include <map>
#include <memory>
#include <utility>

// The notification area through QSystemTrayIcon, on either tray protocol: the X11 one, where
// the icon is a window docked in the tray host, or the D-Bus one (StatusNotifierItem), where
// the host draws the icon and shows its menu itself.
class TQtSystemTray : public TTrayService {
public:
    explicit TQtSystemTray(TMessageWindows& windows);
    ~TQtSystemTray() override;
    TQtSystemTray(const TQtSystemTray&) = delete;
    TQtSystemTray& operator=(const TQtSystemTray&) = delete;

    bool NotifyIcon(std::uint32_t message, const TNotifyIconData& data) override;
    void SetMenu(TWindowHandle window, std::uint32_t id, QMenu* menu) override;
    void PopupMenu(QMenu& menu) override;

    // Whether the tray host shows the menus itself (the D-Bus protocol).
    bool HostShowsMenu() const { return FHostShowsMenu; }
    // The tray icon of (window, id) while it is there, for tests and geometry queries.
    QSystemTrayIcon* Find(TWindowHandle window, std::uint32_t id) const;

private:
    using TKey = std::pair<TWindowHandle, std::uint32_t>;
    struct TShown {
        std::unique_ptr<QSystemTrayIcon> Icon;
        std::uint32_t CallbackMessage = 0;
        bool Reports = false; // NIF_MESSAGE was given
    };

    void Apply(TShown& shown, const TNotifyIconData& data);
    void Report(TKey key, QSystemTrayIcon::ActivationReason reason);

    TMessageWindows& FWindows;
    const bool FHostShowsMenu;
    std::map<TKey, TShown> FShown;
    std::map<TKey, QPointer<QMenu>> FMenus;
};
