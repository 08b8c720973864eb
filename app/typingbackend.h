// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "desktopbackend.h"
#include "desktopnotifications.h"
#include "journalplayer.h"
#include "keyboard.h"

#include <functional>
#include <memory>
#include <string>

class TUsKeyboard;
class TJournalPlayerX11;
class TKeyboardX11;
class TKeysymKeyboard;
class TPortalJournalPlayer;

// The keyboard and the journal player that keystrokes are typed with: XTest on the X display, or
// the remote desktop portal of a Wayland session. There is always a keyboard; a player only
// where keys can be sent.
class TTypingBackend {
public:
    // notifications may be null (a command-line run says everything on stderr).
    TTypingBackend(TDesktopBackend backend, TDesktopNotifications* notifications);
    ~TTypingBackend();
    TTypingBackend(const TTypingBackend&) = delete;
    TTypingBackend& operator=(const TTypingBackend&) = delete;

    TKeyboard& Keyboard();
    TJournalPlayer* Player();         // null when nothing can type here
    const std::string& Error() const; // why there is no player

    // Whether the player has typed all it was given; idle is called each time it gets there.
    bool IsIdle() const;
    void OnIdle(std::function<void()> idle);
    // The desktop would not let keys be sent: the last string was dropped.
    bool Refused() const;

private:
    std::unique_ptr<TKeyboardX11> FDisplay;
    std::unique_ptr<TJournalPlayerX11> FXTest;
    std::unique_ptr<TKeysymKeyboard> FKeysyms;
    std::unique_ptr<TPortalJournalPlayer> FPortal;
    std::unique_ptr<TUsKeyboard> FUsLayout; // no display: strings are still checked
    std::string FError;
};
