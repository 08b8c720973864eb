// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "journalplayer.h"
#include "keyboardx11.h"

#include <QElapsedTimer>
#include <QTimer>

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

// Plays journal events into the X server with XTest, driven by the Qt event loop. However a
// playback ends, it leaves no key down and gives every keycode it lent back; keycodes that a run
// which died left lent are given back when the next player starts.
class TJournalPlayerX11 : public TJournalPlayer {
public:
    explicit TJournalPlayerX11(TKeyboardX11& keyboard);
    ~TJournalPlayerX11() override;

    THookHandle SetWindowsHookEx(int idHook, THookProc procedure) override;
    bool UnhookWindowsHookEx(THookHandle hook) override;
    std::int32_t CallNextHookEx(THookHandle hook, std::int32_t code, std::uint32_t wParam,
                                TEventMsg* lParam) override;

    // The hook is gone, every event it gave has reached the server, borrowed keycodes are back.
    bool IsIdle() const { return FPhase == TPhase::Idle; }
    std::function<void()> OnIdle;

private:
    enum class TPhase { Idle, WaitingForModifiers, Playing, Recycling, Settling };

    void Step();
    bool InjectPending();
    xcb_keycode_t BorrowKeycode(xcb_keysym_t sym, std::vector<xcb_keycode_t>& fresh);
    void MapKeycodes(xcb_connection_t* connection, const std::vector<xcb_keycode_t>& keycodes,
                     bool restore);
    void RestoreKeycodes(xcb_connection_t* connection);
    void ReleaseHeldKeys(xcb_connection_t* connection);
    // Releases, gives back and goes idle; through a connection of its own when the keyboard's
    // has been closed, since the server keeps a gone client's keys down.
    void Abort();
    void Cancel(const std::string& reason);
    // The record of lent keycodes on the root window, so a later run can give back what this
    // one could not.
    void RecordLoans(xcb_connection_t* connection, const std::vector<xcb_keycode_t>& keycodes);
    void ForgetLoans(xcb_connection_t* connection, const std::vector<xcb_keycode_t>& keycodes);
    void GiveBackLoansOfEndedRuns();

    TKeyboardX11& FKeyboard;
    QTimer FTimer;
    QElapsedTimer FWaitStarted;
    TPhase FPhase = TPhase::Idle;
    THookProc FProcedure = nullptr;
    bool FPulling = false; // inside a call of the hook procedure
    THookHandle FHandle = 0;
    THookHandle FLastHandle = 0;
    std::deque<TEventMsg> FPending;
    // Keycodes without symbols, lent to characters that the keymap cannot type.
    std::vector<xcb_keycode_t> FSpare;
    std::map<xcb_keysym_t, xcb_keycode_t> FBorrowed; // by the lower-case keysym
    bool FShiftDown = false;                         // as the played events left it
    bool FFlipShift = false;                         // around the lent key now pressed
    std::set<xcb_keycode_t> FDown;                   // pressed by this player, not yet released
    std::set<xcb_keycode_t> FInFlight; // pressed in a batch the server has not confirmed
    // Lives as long as the connection: the server destroys it when the run ends, however it ends.
    xcb_window_t FLoanOwner = 0;
    xcb_atom_t FLoansAtom = 0;
};
