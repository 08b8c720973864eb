// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "animatedicons.h"
#include "icon.h"
#include "keyboard.h"
#include "trayservice.h"
#include "windowedcomponent.h"

#include <QMenu>
#include <QPointer>

#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

enum TTrayIconStyle { tsNormal, tsAnimated };

enum TMouseButton { mbLeft = 0, mbRight = 1, mbMiddle = 2 };

enum TShiftStateBit { ssShift = 0, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = std::bitset<7>;

class TAnimatedTrayIcon;

using TTIMouseEvent =
    std::function<void(TAnimatedTrayIcon* sender, TMouseButton button, TShiftState shift)>;

// The program's icon in the notification area: a still picture or an animation played a given
// number of times, with the tray's mouse reports turned into events and a popup menu on the
// right button.
class TAnimatedTrayIcon : public TWindowedComponent {
public:
    using TNotifyEvent = std::function<void(TAnimatedTrayIcon* sender)>;

    // Where the default picture comes from; a program without it starts with an empty picture.
    static constexpr const char* TrayIconResource = ":/TRAYICON";
    static constexpr std::uint32_t NotifyAll = NIF_MESSAGE | NIF_ICON | NIF_TIP;

    TAnimatedTrayIcon(TMessageWindows& windows, TTrayService& tray, TKeyboard& keyboard,
                      QObject* owner = nullptr);
    // Leaves the notification area first.
    ~TAnimatedTrayIcon() override;

    bool Active() const { return FActive; }
    void SetActive(bool value);
    // Changing the picture in place has the effect of SetIcon.
    TIcon& Icon() { return *FIcon; }
    // A copy of the picture; an empty one, or none, brings back the default picture.
    void SetIcon(const TIcon* icon);
    TAnimatedIcons& Animation() { return *FAnimation; }
    void SetAnimation(const TAnimatedIcons& animation) { FAnimation->Assign(animation); }
    const std::string& Hint() const { return FHint; }
    void SetHint(const std::string& value);
    // Not owned; becomes none when the menu is destroyed.
    QMenu* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(QMenu* menu);
    std::int32_t RepeatCount() const { return FRepeatCount; }
    // Passes per start, 0 until stopped; a negative value is ignored.
    void SetRepeatCount(std::int32_t value);
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool value);
    TTrayIconStyle Style() const { return FStyle; }
    void SetStyle(TTrayIconStyle value);

    // The window that hears WM_USER after the popup menu has closed, or none.
    TWindowHandle OwnerWindow() const { return FOwnerWindow; }
    void SetOwnerWindow(TWindowHandle window) { FOwnerWindow = window; }

    // Stored settings are being set: nothing reaches the tray until Loaded.
    void BeginLoading() { FLoading = true; }
    void Loaded();
    bool Loading() const { return FLoading; }

    // One request to the tray for this icon; nothing while loading.
    void NotifyIcon(std::uint32_t message, std::uint32_t flags, const TIcon* icon);
    // What to show now. In tsAnimated with frames this restarts the animation when Active and
    // gives frame 0; otherwise it stops a playing animation and gives Icon.
    const TIcon& CurrentIcon();

    std::uint32_t CallbackMessage() const { return FCallbackMessage; }

    void WindowProcedure(TMessage& message) override;

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnEndAnimation;
    TTIMouseEvent OnMouseDown;
    TNotifyEvent OnMouseMove;
    TTIMouseEvent OnMouseUp;

private:
    void LoadDefaultIcon();
    void IconChanged();
    void NewFrame(int frame);
    void AnimationStopped();
    void MenuDestroyed(QObject* menu);
    void MouseReport(std::int32_t mouseMessage);
    void MouseDown(TMouseButton button, bool doubleClick);
    void MouseUp(TMouseButton button);
    TShiftState KeyboardShift();
    void Popup();

    TTrayService& FTray;
    TKeyboard& FKeyboard;
    std::uint16_t FCallbackMessage = 0;
    std::unique_ptr<TIcon> FIcon;
    std::unique_ptr<TAnimatedIcons> FAnimation;
    bool FActive = false;
    std::string FHint;
    QPointer<QMenu> FPopupMenu;
    QMetaObject::Connection FMenuNotice;
    std::int32_t FRepeatCount = 0;
    bool FShowHint = true;
    TTrayIconStyle FStyle = tsNormal;
    bool FDoubleClickMark = false;
    bool FLoading = false;
    TWindowHandle FOwnerWindow = 0;
};
