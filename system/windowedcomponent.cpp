// SPDX-License-Identifier: GPL-3.0-or-later
#include "windowedcomponent.h"

namespace {
// Run-time registered messages start above; they never reach a handler.
constexpr std::uint32_t LastHandledMessage = 49151;
} // namespace

TWindowedComponent::TWindowedComponent(TMessageWindows& windows, QObject* owner)
    : QObject(owner), FWindows(windows) {}

TWindowedComponent::~TWindowedComponent() {
    // The handle stays set while WM_DESTROY arrives.
    if (WindowExists())
        FWindows.DestroyWindow(FHandle);
}

void TWindowedComponent::EnsureWindow() {
    // The callback holds this, so the window must not outlive the component; the destructor
    // destroys it.
    if (!WindowExists())
        FHandle = FWindows.CreateWindow([this](TMessage& message) { WindowProcedure(message); });
}

TWindowHandle TWindowedComponent::WindowHandle() {
    EnsureWindow();
    return FHandle;
}

void TWindowedComponent::WindowProcedure(TMessage& message) {
    const std::uint32_t number = message.Msg & 0xFFFF;
    // Only the low 16 bits choose the handler: 0x10312 is handled as 0x0312. Number 0 and those
    // from 49152 up go straight to the default, which gets the unmasked Msg.
    if (number >= 1 && number <= LastHandledMessage && HandleMessage(number, message))
        return;
    DefaultMessageHandler(message);
}

bool TWindowedComponent::HandleMessage(std::uint32_t, TMessage&) {
    return false;
}

// Without a window there is nothing to ask, and message.Result keeps the value the sender gave it.
void TWindowedComponent::DefaultMessageHandler(TMessage& message) {
    if (WindowExists())
        message.Result =
            FWindows.DefWindowProc(FHandle, message.Msg, message.WParam, message.LParam);
}
