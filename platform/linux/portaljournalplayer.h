// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "desktopnotifications.h"
#include "journalplayer.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>

class QDBusPendingCallWatcher;
struct TPortalResponse;

// The keysym a journal event presses or releases: a character for itself (xkbcommon's UTF-32 to
// keysym, a Unicode keysym where there is no older one), any other key by its virtual key; 0 when
// the event is no key event or nothing sends it.
std::uint32_t KeysymOfJournalEvent(const TEventMsg& event);

// Plays journal events through the remote desktop portal (org.freedesktop.portal.RemoteDesktop),
// as keysyms pressed and released in order, driven by the Qt event loop. One remote desktop
// session with a keyboard serves the whole run: the desktop may ask the user to allow it, so it
// is made on the first hook, and events wait in the hook procedure until the session has started.
// When the desktop refuses or has no such portal, the user is told once, that hook's events are
// dropped and every later hook fails.
class TPortalJournalPlayer : public QObject, public TJournalPlayer {
    Q_OBJECT
public:
    // notifications may be null: the reason a string cannot be typed then goes to stderr alone.
    TPortalJournalPlayer(QDBusConnection bus, TDesktopNotifications* notifications);
    // Releases what is still pressed and closes the session, waiting for the portal's answers.
    ~TPortalJournalPlayer() override;

    THookHandle SetWindowsHookEx(int idHook, THookProc procedure) override;
    bool UnhookWindowsHookEx(THookHandle hook) override;
    std::int32_t CallNextHookEx(THookHandle hook, std::int32_t code, std::uint32_t wParam,
                                TEventMsg* lParam) override;

    // The hook is gone and the portal has answered for every key sent.
    bool IsIdle() const;
    std::function<void()> OnIdle;
    // The desktop refused the session, or has no remote desktop portal: nothing can be typed.
    bool Refused() const { return FSession == TSession::Refused; }

private Q_SLOTS:
    void SessionClosed();

private:
    enum class TSession { None, Making, Ready, Refused };
    struct TKeyAction {
        std::uint32_t Keysym;
        bool Press;
    };

    void MakeSession();
    bool Succeeded(const TPortalResponse& response, const char* step);
    void Refuse(const std::string& why);
    void Step();
    void PullBatch();
    void SendNext();
    void Drain();
    void BecomeIdle();
    void ReleaseHeldAndClose();

    QDBusConnection FBus;
    TDesktopNotifications* FNotifications;
    QTimer FTimer;
    QElapsedTimer FHookSet;
    TSession FSession = TSession::None;
    QString FSessionPath;
    int FSessionsMade = 0;
    THookProc FProcedure = nullptr;
    THookHandle FHandle = 0;
    THookHandle FLastHandle = 0;
    std::deque<TKeyAction> FOutgoing;                   // taken from the hook, not yet sent
    std::unique_ptr<QDBusPendingCallWatcher> FInFlight; // the key sent, not yet answered
    std::multiset<std::uint32_t> FHeld;                 // keysyms sent pressed, not released
};
