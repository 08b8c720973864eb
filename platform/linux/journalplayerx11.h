#pragma once

#include "journalplayer.h"
#include "keyboardx11.h"

#include <QElapsedTimer>
#include <QTimer>

#include <deque>
#include <functional>
#include <map>
#include <vector>

// Plays journal events into the X server with XTest, driven by the Qt event loop.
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
    void MapKeycodes(const std::vector<xcb_keycode_t>& keycodes, bool restore);
    void RestoreKeycodes();

    TKeyboardX11& FKeyboard;
    QTimer FTimer;
    QElapsedTimer FWaitStarted;
    TPhase FPhase = TPhase::Idle;
    THookProc FProcedure = nullptr;
    THookHandle FHandle = 0;
    THookHandle FLastHandle = 0;
    std::deque<TEventMsg> FPending;
    // Keycodes without symbols, lent to characters that the keymap cannot type.
    std::vector<xcb_keycode_t> FSpare;
    std::map<xcb_keysym_t, xcb_keycode_t> FBorrowed; // by the lower-case keysym
    bool FShiftDown = false;                         // as the played events left it
    bool FFlipShift = false;                         // around the lent key now pressed
};
