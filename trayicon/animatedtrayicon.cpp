// SPDX-License-Identifier: GPL-3.0-or-later
#include "animatedtrayicon.h"

#include "virtualkeycodes.h"

#include <QFile>

// Turns settings into requests to the tray, and the tray's mouse reports into events. Setters for
// what the tray shows store the value and, while active, send it through NotifyIcon, which drops
// requests during loading; Loaded then sends the whole state. CurrentIcon picks the picture to
// send and, as a side effect, starts or stops the animation. Frames come back from FAnimation
// through NewFrame, and mouse messages reach MouseReport through WindowProcedure.
TAnimatedTrayIcon::TAnimatedTrayIcon(TMessageWindows& windows, TTrayService& tray,
                                     TKeyboard& keyboard, QObject* owner)
    : TWindowedComponent(windows, owner), FTray(tray), FKeyboard(keyboard),
      FCallbackMessage(static_cast<std::uint16_t>(
          windows.RegisterWindowMessage("TAnimatedTrayIconCallBackMsg"))),
      FIcon(std::make_unique<TIcon>()), FAnimation(std::make_unique<TAnimatedIcons>(false)) {
    // Loaded before OnChange is set, so this first picture raises no IconChanged.
    LoadDefaultIcon();
    FIcon->OnChange = [this] { IconChanged(); };
    FAnimation->OnNewFrame = [this](TAnimatedIcons*, int frame) { NewFrame(frame); };
    FAnimation->OnStopped = [this](TAnimatedIcons*) { AnimationStopped(); };
}

TAnimatedTrayIcon::~TAnimatedTrayIcon() {
    SetActive(false);
    // The frame and stop steps must not reach a half-destroyed icon.
    FAnimation->OnNewFrame = nullptr;
    FAnimation->OnStopped = nullptr;
    FIcon->OnChange = nullptr;
}

void TAnimatedTrayIcon::LoadDefaultIcon() {
    QFile resource(QString::fromLatin1(TrayIconResource));
    if (!resource.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = resource.readAll();
    try {
        FIcon->LoadFromBytes(std::string_view(bytes.constData(), bytes.size()));
    } catch (const EInvalidIcon&) {
        // A damaged resource is a missing one: the picture stays empty.
    }
}

void TAnimatedTrayIcon::NotifyIcon(std::uint32_t message, std::uint32_t flags, const TIcon* icon) {
    if (FLoading)
        return;
    TNotifyIconData data;
    data.Window = WindowHandle();
    data.Id = 0;
    data.Flags = flags;
    data.CallbackMessage = FCallbackMessage;
    if (icon)
        data.Icon = icon->Bytes();
    if (FShowHint)
        data.Tip = FHint.substr(0, MaxTipLength);
    FTray.NotifyIcon(message, data);
}

const TIcon& TAnimatedTrayIcon::CurrentIcon() {
    if (FStyle == tsAnimated && FAnimation->Count() > 0) {
        // Play begins again at frame 0, the frame returned here, so calling this in mid-play
        // restarts the passes.
        if (FActive)
            FAnimation->Play(FRepeatCount);
        return FAnimation->Frames(0);
    }
    // Stop leads to AnimationStopped, so switching an active icon to tsNormal in mid-play can
    // raise OnEndAnimation.
    if (FAnimation->Playing())
        FAnimation->Stop();
    return *FIcon;
}

void TAnimatedTrayIcon::SetActive(bool value) {
    if (value == FActive)
        return;
    // Set first because CurrentIcon starts the animation only when FActive is true.
    FActive = value;
    NotifyIcon(FActive ? NIM_ADD : NIM_DELETE, NotifyAll, &CurrentIcon());
}

void TAnimatedTrayIcon::SetIcon(const TIcon* icon) {
    FIcon->Assign(icon);
    if (FIcon->Empty())
        LoadDefaultIcon();
    if (FActive && FStyle == tsNormal)
        NotifyIcon(NIM_MODIFY, NIF_ICON, FIcon.get());
}

void TAnimatedTrayIcon::SetHint(const std::string& value) {
    if (value == FHint)
        return;
    FHint = value;
    // FIcon is passed instead of CurrentIcon(), which could restart the animation; NIF_TIP asks
    // for the text alone.
    if (FActive)
        NotifyIcon(NIM_MODIFY, NIF_TIP, FIcon.get());
}

void TAnimatedTrayIcon::SetPopupMenu(QMenu* menu) {
    // Without this, destroying an earlier menu would clear the one set after it.
    if (FMenuNotice)
        QObject::disconnect(FMenuNotice);
    FPopupMenu = menu;
    if (menu)
        FMenuNotice = connect(menu, &QObject::destroyed, this,
                              [this](QObject* destroyed) { MenuDestroyed(destroyed); });
    FTray.SetMenu(WindowHandle(), 0, menu);
}

void TAnimatedTrayIcon::MenuDestroyed(QObject*) {
    FMenuNotice = {};
    FPopupMenu = nullptr;
    // The tray is told too, so that it isn't left with the destroyed menu.
    FTray.SetMenu(WindowHandle(), 0, nullptr);
}

void TAnimatedTrayIcon::SetRepeatCount(std::int32_t value) {
    if (value == FRepeatCount || value < 0)
        return;
    FRepeatCount = value;
    if (FActive)
        NotifyIcon(NIM_MODIFY, NIF_ICON, &CurrentIcon());
}

void TAnimatedTrayIcon::SetShowHint(bool value) {
    if (value == FShowHint)
        return;
    FShowHint = value;
    if (FActive)
        NotifyIcon(NIM_MODIFY, NIF_TIP, FIcon.get());
}

void TAnimatedTrayIcon::SetStyle(TTrayIconStyle value) {
    if (value == FStyle)
        return;
    FStyle = value;
    if (FActive)
        NotifyIcon(NIM_MODIFY, NIF_ICON, &CurrentIcon());
}

void TAnimatedTrayIcon::Loaded() {
    // Cleared first, or NotifyIcon would drop the request below. An Active set while loading was
    // only recorded, hence NIM_ADD here.
    FLoading = false;
    if (FActive)
        NotifyIcon(NIM_ADD, NotifyAll, &CurrentIcon());
}

void TAnimatedTrayIcon::IconChanged() {
    if (FActive)
        NotifyIcon(NIM_MODIFY, NIF_ICON, &CurrentIcon());
}

void TAnimatedTrayIcon::NewFrame(int frame) {
    // Takes the frame directly, since CurrentIcon could call Play and throw the animation back to
    // frame 0 at every step.
    NotifyIcon(NIM_MODIFY, NIF_ICON, &FAnimation->Frames(frame));
}

void TAnimatedTrayIcon::AnimationStopped() {
    // Endless play, with a count of 0, ends silently.
    if (FRepeatCount != 0 && OnEndAnimation)
        OnEndAnimation(this);
}

void TAnimatedTrayIcon::WindowProcedure(TMessage& message) {
    // WParam carries the icon's id, 0 as in NotifyIcon. A callback number of 0 is refused, as it
    // would match message 0.
    if (FCallbackMessage != 0 && message.Msg == FCallbackMessage && message.WParam == 0) {
        MouseReport(message.LParam);
        return;
    }
    TWindowedComponent::WindowProcedure(message);
}

void TAnimatedTrayIcon::MouseReport(std::int32_t mouseMessage) {
    switch (mouseMessage) {
    case WM_MOUSEMOVE:
        if (OnMouseMove)
            OnMouseMove(this);
        break;
    case WM_LBUTTONDOWN:
        FDoubleClickMark = false;
        MouseDown(mbLeft, false);
        break;
    case WM_LBUTTONUP:
        // A double click arrives as down, up, double click, up. The first up raises OnClick; the
        // mark set by the third message keeps the last one from raising it again.
        if (!FDoubleClickMark && OnClick)
            OnClick(this);
        MouseUp(mbLeft);
        break;
    case WM_LBUTTONDBLCLK:
        FDoubleClickMark = true;
        if (OnDblClick)
            OnDblClick(this);
        MouseDown(mbLeft, true);
        break;
    case WM_RBUTTONDOWN:
        MouseDown(mbRight, false);
        // Last step, because this icon may be gone when Popup returns.
        if (FPopupMenu)
            Popup();
        break;
    case WM_RBUTTONUP:
        MouseUp(mbRight);
        break;
    case WM_RBUTTONDBLCLK:
        MouseDown(mbRight, true);
        break;
    case WM_MBUTTONDOWN:
        MouseDown(mbMiddle, false);
        break;
    case WM_MBUTTONUP:
        MouseUp(mbMiddle);
        break;
    case WM_MBUTTONDBLCLK:
        MouseDown(mbMiddle, true);
        break;
    default:
        break;
    }
}

void TAnimatedTrayIcon::MouseDown(TMouseButton button, bool doubleClick) {
    if (!OnMouseDown)
        return;
    TShiftState shift = KeyboardShift();
    shift.set(ssDouble, doubleClick);
    OnMouseDown(this, button, shift);
}

void TAnimatedTrayIcon::MouseUp(TMouseButton button) {
    if (OnMouseUp)
        OnMouseUp(this, button, KeyboardShift());
}

TShiftState TAnimatedTrayIcon::KeyboardShift() {
    TShiftState shift;
    shift.set(ssShift, FKeyboard.IsKeyDown(VK_SHIFT));
    shift.set(ssAlt, FKeyboard.IsKeyDown(VK_MENU));
    shift.set(ssCtrl, FKeyboard.IsKeyDown(VK_CONTROL));
    return shift;
}

void TAnimatedTrayIcon::Popup() {
    // The menu runs its own loop; a command chosen there may end this icon or the menu.
    const QPointer<TAnimatedTrayIcon> alive(this);
    FTray.PopupMenu(*FPopupMenu);
    // alive is tested first, since FOwnerWindow belongs to an icon that may be gone.
    if (alive && FOwnerWindow != 0)
        Windows().PostMessage(FOwnerWindow, WM_USER, 0, 0);
}
