// SPDX-License-Identifier: GPL-3.0-or-later
#include "typingbackend.h"

#include "journalplayerx11.h"
#include "keyboardx11.h"
#include "keysymkeyboard.h"
#include "portaljournalplayer.h"
#include "uskeyboard.h"

#include <QDBusConnection>

// Chooses one keyboard and at most one player when constructed, and the other methods then go by
// which pointers are set. The portal gets a keysym keyboard and its own player. Otherwise an X
// display serves as the keyboard and carries the XTest player. If it can't be opened, FError keeps
// the reason and a US layout stands in, with no player.
TTypingBackend::TTypingBackend(TDesktopBackend backend, TDesktopNotifications* notifications) {
    if (backend == TDesktopBackend::Portal) {
        FKeysyms = std::make_unique<TKeysymKeyboard>();
        FPortal =
            std::make_unique<TPortalJournalPlayer>(QDBusConnection::sessionBus(), notifications);
        return;
    }
    FDisplay = TKeyboardX11::Open(FError);
    if (FDisplay)
        FXTest = std::make_unique<TJournalPlayerX11>(*FDisplay);
    else
        FUsLayout = std::make_unique<TUsKeyboard>();
}

TTypingBackend::~TTypingBackend() = default;

TKeyboard& TTypingBackend::Keyboard() {
    if (FKeysyms)
        return *FKeysyms;
    if (FDisplay)
        return *FDisplay;
    return *FUsLayout;
}

TJournalPlayer* TTypingBackend::Player() {
    if (FPortal)
        return FPortal.get();
    return FXTest.get();
}

const std::string& TTypingBackend::Error() const {
    return FError;
}

bool TTypingBackend::IsIdle() const {
    if (FPortal)
        return FPortal->IsIdle();
    // Without a player nothing can be pending, so this counts as idle and a caller has nothing to
    // wait for.
    return !FXTest || FXTest->IsIdle();
}

void TTypingBackend::OnIdle(std::function<void()> idle) {
    if (FPortal)
        FPortal->OnIdle = std::move(idle);
    else if (FXTest)
        FXTest->OnIdle = std::move(idle);
}

bool TTypingBackend::Refused() const {
    return FPortal && FPortal->Refused();
}
