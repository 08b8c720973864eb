// SPDX-License-Identifier: GPL-3.0-or-later
#include "portaljournalplayer.h"

#include "logcategory.h"
#include "portalrequest.h"
#include "virtualkeys.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <xkbcommon/xkbcommon.h>

#include <utility>

QUORVANE_LOGGING_CATEGORY(lcPortalJournal, "quorvane.journal.portal")

namespace {

const QString RemoteDesktop = QStringLiteral("org.freedesktop.portal.RemoteDesktop");
const QString Session = QStringLiteral("org.freedesktop.portal.Session");
constexpr std::uint32_t KeyboardDevice = 1;

// Events taken from the hook at a time.
constexpr std::size_t BatchSize = 256;
// No client may read the keyboard on Wayland, so the modifiers of the desktop shortcut that
// asked for the typing cannot be waited for; a moment is left for the user to let go of them.
constexpr qint64 ModifierGraceMs = 300;
// At the end of the run the portal's answers are waited for, but not for ever.
constexpr int ClosingTimeoutMs = 2000;

bool IsPress(std::uint32_t message) {
    return message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
}

bool IsRelease(std::uint32_t message) {
    return message == WM_KEYUP || message == WM_SYSKEYUP;
}

QDBusMessage KeysymCall(const QString& session, std::uint32_t keysym, bool press) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(TPortalRequest::Service, TPortalRequest::ObjectPath,
                                       RemoteDesktop, QStringLiteral("NotifyKeyboardKeysym"));
    call << QVariant::fromValue(QDBusObjectPath(session)) << QVariantMap()
         << static_cast<int>(keysym) << static_cast<uint>(press ? 1 : 0);
    return call;
}

// A session handle comes back as an object path from some portals and as a string from others.
QString SessionHandle(const QVariant& value) {
    if (value.canConvert<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

} // namespace

std::uint32_t KeysymOfJournalEvent(const TEventMsg& event) {
    if (!IsPress(event.message) && !IsRelease(event.message))
        return XKB_KEY_NoSymbol;
    if (event.paramL == VK_PACKET) {
        // xkbcommon would give a surrogate a Unicode keysym of its own, which types nothing.
        if (event.paramH >= 0xD800 && event.paramH <= 0xDFFF)
            return XKB_KEY_NoSymbol;
        return xkb_utf32_to_keysym(event.paramH);
    }
    return KeysymOfVirtualKey(static_cast<int>(event.paramL));
}

TPortalJournalPlayer::TPortalJournalPlayer(QDBusConnection bus,
                                           TDesktopNotifications* notifications)
    : FBus(std::move(bus)), FNotifications(notifications) {
    FTimer.setSingleShot(true);
    connect(&FTimer, &QTimer::timeout, this, [this] { Step(); });
}

TPortalJournalPlayer::~TPortalJournalPlayer() {
    ReleaseHeldAndClose();
}

THookHandle TPortalJournalPlayer::SetWindowsHookEx(int idHook, THookProc procedure) {
    if (idHook != WH_JOURNALPLAYBACK || procedure == nullptr || FProcedure != nullptr ||
        FSession == TSession::Refused)
        return 0;
    FProcedure = procedure;
    FHandle = ++FLastHandle;
    FHookSet.start();
    if (FSession == TSession::None)
        MakeSession();
    else if (FSession == TSession::Ready && !FInFlight)
        FTimer.start(0);
    return FHandle;
}

bool TPortalJournalPlayer::UnhookWindowsHookEx(THookHandle hook) {
    if (FProcedure == nullptr || hook != FHandle)
        return false;
    FProcedure = nullptr;
    // Cut short: what is still pressed goes up on the next turn.
    if (FSession == TSession::Ready && !FInFlight)
        FTimer.start(0);
    return true;
}

std::int32_t TPortalJournalPlayer::CallNextHookEx(THookHandle, std::int32_t, std::uint32_t,
                                                  TEventMsg*) {
    return 0; // no other journal hook in this process
}

bool TPortalJournalPlayer::IsIdle() const {
    return FProcedure == nullptr && !FInFlight && FOutgoing.empty() &&
           FSession != TSession::Making && FHeld.empty();
}

void TPortalJournalPlayer::MakeSession() {
    FSession = TSession::Making;
    const QString token = QStringLiteral("quorvane_typing%1").arg(++FSessionsMade);
    TPortalRequest::Call(
        FBus, RemoteDesktop, QStringLiteral("CreateSession"), {},
        {{QStringLiteral("session_handle_token"), token}}, this,
        [this, token](const TPortalResponse& created) {
            if (!Succeeded(created, "CreateSession"))
                return;
            FSessionPath = SessionHandle(created.Results.value(QStringLiteral("session_handle")));
            if (FSessionPath.isEmpty())
                FSessionPath = TPortalRequest::SessionPath(FBus, token);
            FBus.connect(TPortalRequest::Service, FSessionPath, Session, QStringLiteral("Closed"),
                         this, SLOT(SessionClosed()));
            const QVariant session = QVariant::fromValue(QDBusObjectPath(FSessionPath));
            TPortalRequest::Call(
                FBus, RemoteDesktop, QStringLiteral("SelectDevices"), {session},
                {{QStringLiteral("types"), KeyboardDevice}}, this,
                [this, session](const TPortalResponse& selected) {
                    if (!Succeeded(selected, "SelectDevices"))
                        return;
                    TPortalRequest::Call(
                        FBus, RemoteDesktop, QStringLiteral("Start"), {session, QString()}, {},
                        this, [this](const TPortalResponse& started) {
                            if (!Succeeded(started, "Start"))
                                return;
                            const uint devices =
                                started.Results.value(QStringLiteral("devices")).toUInt();
                            if ((devices & KeyboardDevice) == 0) {
                                Refuse("the desktop gave no keyboard to the remote desktop "
                                       "session");
                                return;
                            }
                            FSession = TSession::Ready;
                            Step();
                        });
                });
        });
}

bool TPortalJournalPlayer::Succeeded(const TPortalResponse& response, const char* step) {
    if (response.Code == TPortalResponse::Success)
        return true;
    if (!response.Error.isEmpty())
        Refuse("the desktop has no remote desktop portal (" + response.Error.toStdString() + ")");
    else if (response.Code == TPortalResponse::Cancelled)
        Refuse("the request to send keys was refused");
    else
        Refuse(std::string("the remote desktop portal failed at ") + step);
    return false;
}

void TPortalJournalPlayer::Refuse(const std::string& why) {
    FSession = TSession::Refused;
    qCWarning(lcPortalJournal, "Keystrokes cannot be typed: %s", why.c_str());
    if (FNotifications)
        FNotifications->Notify("Keystrokes cannot be typed",
                               "Quorvane cannot type on this desktop: " + why + ".");
    if (!FSessionPath.isEmpty())
        FBus.call(QDBusMessage::createMethodCall(TPortalRequest::Service, FSessionPath, Session,
                                                 QStringLiteral("Close")),
                  QDBus::NoBlock);
    FSessionPath.clear();
    Drain();
    BecomeIdle();
}

void TPortalJournalPlayer::SessionClosed() {
    FBus.disconnect(TPortalRequest::Service, FSessionPath, Session, QStringLiteral("Closed"), this,
                    SLOT(SessionClosed()));
    FSessionPath.clear();
    FHeld.clear(); // the desktop let go of the keys with the device
    if (FSession == TSession::Making) {
        Refuse("the desktop ended the remote desktop session before it started");
        return;
    }
    qCWarning(lcPortalJournal, "The desktop ended the remote desktop session");
    if (FSession == TSession::Ready)
        FSession = TSession::None;
    Drain();
    if (!FInFlight)
        BecomeIdle();
}

void TPortalJournalPlayer::Step() {
    if (FSession != TSession::Ready || FInFlight)
        return;
    if (const qint64 waited = FHookSet.elapsed();
        FProcedure != nullptr && waited < ModifierGraceMs) {
        FTimer.start(static_cast<int>(ModifierGraceMs - waited));
        return;
    }
    if (FOutgoing.empty())
        PullBatch();
    if (FOutgoing.empty() && FProcedure == nullptr)
        for (const std::uint32_t keysym : FHeld)
            FOutgoing.push_back({keysym, false}); // ended or cut short: nothing stays down
    if (!FOutgoing.empty())
        SendNext();
    else if (FProcedure != nullptr)
        FTimer.start(0); // a batch of events that no keysym sends
    else
        BecomeIdle();
}

void TPortalJournalPlayer::PullBatch() {
    for (std::size_t pulled = 0; FProcedure != nullptr && pulled < BatchSize; ++pulled) {
        TEventMsg event{};
        FProcedure(HC_GETNEXT, 0, &event);
        FProcedure(HC_SKIP, 0, nullptr);
        const std::uint32_t keysym = KeysymOfJournalEvent(event);
        if (keysym == XKB_KEY_NoSymbol)
            qCWarning(lcPortalJournal, "No keysym types virtual key %u (%u)", event.paramL,
                      event.paramH);
        else
            FOutgoing.push_back({keysym, IsPress(event.message)});
    }
}

// The portal frontend may handle the calls of one connection on several threads at once, so
// the next key goes only once the portal has answered for the one before: never out of order.
void TPortalJournalPlayer::SendNext() {
    const TKeyAction action = FOutgoing.front();
    FOutgoing.pop_front();
    if (action.Press)
        FHeld.insert(action.Keysym);
    else if (const auto held = FHeld.find(action.Keysym); held != FHeld.end())
        FHeld.erase(held);
    FInFlight = std::make_unique<QDBusPendingCallWatcher>(
        FBus.asyncCall(KeysymCall(FSessionPath, action.Keysym, action.Press)));
    connect(FInFlight.get(), &QDBusPendingCallWatcher::finished, this, [this] {
        if (const QDBusPendingReply<> reply = *FInFlight; reply.isError())
            qCWarning(lcPortalJournal, "Sending a key failed: %s",
                      qPrintable(reply.error().message()));
        FInFlight.release()->deleteLater();
        if (FSession == TSession::Ready)
            Step();
        else
            BecomeIdle();
    });
}

// Drops what was taken and takes the rest of the hook's events without playing them, so the
// hook ends.
void TPortalJournalPlayer::Drain() {
    FOutgoing.clear();
    while (FProcedure != nullptr) {
        TEventMsg event{};
        FProcedure(HC_GETNEXT, 0, &event);
        FProcedure(HC_SKIP, 0, nullptr);
    }
}

void TPortalJournalPlayer::BecomeIdle() {
    if (IsIdle() && OnIdle)
        OnIdle();
}

void TPortalJournalPlayer::ReleaseHeldAndClose() {
    if (FSessionPath.isEmpty())
        return;
    // In order, as while typing: the key in flight first, then each release.
    if (FInFlight) {
        disconnect(FInFlight.get(), nullptr, this, nullptr); // no more typing from here
        FInFlight->waitForFinished();
    }
    if (FSession == TSession::Ready)
        for (const std::uint32_t keysym : FHeld)
            FBus.call(KeysymCall(FSessionPath, keysym, false), QDBus::Block, ClosingTimeoutMs);
    FHeld.clear();
    // Answered only once every call before it has been handled.
    FBus.call(QDBusMessage::createMethodCall(TPortalRequest::Service, FSessionPath, Session,
                                             QStringLiteral("Close")),
              QDBus::Block, ClosingTimeoutMs);
}
