// SPDX-License-Identifier: GPL-3.0-or-later
#include "portalhotkeyservice.h"

#include "desktopnotifications.h"
#include "logcategory.h"
#include "virtualkeys.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QTimer>

#include <xkbcommon/xkbcommon.h>

#include <iostream>

// Keeps a table of wanted hot keys and makes the desktop's portal session match it. Registering
// and unregistering only edit FRegistrations and schedule Bind, which compares the wanted
// shortcuts with FBound and, if they differ, closes the session and starts a new one through two
// asynchronous requests; FBinding is set while they run. Bound then records the triggers the
// desktop reports, and Activated leads a shortcut id back through FOffered to its registration and
// window. When the session or the portal goes away, the session's state is dropped but
// FRegistrations stays, so the same hot keys can be bound again.
QUORVANE_LOGGING_CATEGORY(lcPortalHotKeys, "quorvane.platform.portalhotkeys")

namespace {

const QString ShortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString SessionInterface = QStringLiteral("org.freedesktop.portal.Session");

// a(sa{sv}): id and properties of each shortcut.
using TShortcutList = QList<QPair<QString, QVariantMap>>;

QString SessionHandleOf(const QVariant& value) {
    // The interface files say o; some frontends send the path as a string.
    if (value.canConvert<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

// A list nested in a reply's variant map arrives as a QDBusArgument still to be unpacked, while a
// variant may also hold the list itself. Any other value gives an empty list.
TShortcutList ShortcutListOf(const QVariant& value) {
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<TShortcutList>(value.value<QDBusArgument>());
    return value.value<TShortcutList>();
}

} // namespace

const QString TPortalHotKeyService::SessionToken = QStringLiteral("quorvane");

TPortalHotKeyService::TPortalHotKeyService(TMessageWindows& windows,
                                           TDesktopNotifications* notifications,
                                           QDBusConnection bus)
    : FWindows(windows), FNotifications(notifications), FBus(std::move(bus)),
      FRequests(std::make_unique<QObject>()) {
    // The slots' argument types must be known before the signals are connected, or the
    // connection is refused.
    qRegisterMetaType<QDBusObjectPath>();
    qRegisterMetaType<QDBusMessage>();
    qDBusRegisterMetaType<QPair<QString, QVariantMap>>();
    qDBusRegisterMetaType<TShortcutList>();
    ListenToPortal(true);
    // Follows the portal's restarts: a new owner of the name knows nothing of the old session, so
    // PortalOwnerChanged starts over.
    FPortalWatcher = std::make_unique<QDBusServiceWatcher>(
        TPortalRequest::Service, FBus, QDBusServiceWatcher::WatchForOwnerChange);
    connect(FPortalWatcher.get(), &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& owner) {
                PortalOwnerChanged(owner);
            });
}

// Qt filters these by the sender the portal's name had when they were connected.
void TPortalHotKeyService::ListenToPortal(bool listen) {
    // Connecting and disconnecting share one argument list, because a disconnect takes effect only
    // with the same arguments as its connect.
    const auto hook = [&](const QString& name, const char* slot) {
        if (listen)
            FBus.connect(TPortalRequest::Service, TPortalRequest::ObjectPath, ShortcutsInterface,
                         name, this, slot);
        else
            FBus.disconnect(TPortalRequest::Service, TPortalRequest::ObjectPath, ShortcutsInterface,
                            name, this, slot);
    };
    hook(QStringLiteral("Activated"),
         SLOT(Activated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    // The slot takes the whole message in place of the shortcut list, which it then unpacks
    // itself.
    hook(QStringLiteral("ShortcutsChanged"), SLOT(ShortcutsChanged(QDBusObjectPath, QDBusMessage)));
}

TPortalHotKeyService::~TPortalHotKeyService() {
    CloseSession();
}

std::string TPortalHotKeyService::PreferredTrigger(unsigned modifiers, int virtualKey) {
    const std::uint32_t keysym = KeysymOfVirtualKey(virtualKey);
    if (keysym == 0)
        return {};
    char name[64];
    // The keysym is lowered so that a letter is named n and not N; Shift is told by its own prefix
    // alone. The prefixes below come in a fixed order, so equal combinations give equal strings,
    // which FRefusedTriggers and the ids of unnamed shortcuts depend on.
    if (xkb_keysym_get_name(xkb_keysym_to_lower(keysym), name, sizeof name) <= 0)
        return {};
    std::string trigger;
    if (modifiers & MOD_CONTROL)
        trigger += "CTRL+";
    if (modifiers & MOD_ALT)
        trigger += "ALT+";
    if (modifiers & MOD_SHIFT)
        trigger += "SHIFT+";
    if (modifiers & MOD_WIN)
        trigger += "LOGO+";
    return trigger + name;
}

// Must come before the RegisterHotKey call with the same id, which uses the description up. The
// window plays no part.
void TPortalHotKeyService::DescribeHotKey(TWindowHandle, int id, const std::string& description) {
    FDescriptions[id] = description;
}

bool TPortalHotKeyService::RegisterHotKey(TWindowHandle window, int id, unsigned modifiers,
                                          int virtualKey) {
    const auto described = FDescriptions.find(id);
    const std::string description = described != FDescriptions.end() ? described->second : "";
    // Taken out even if the registration is refused below, so an old description cannot turn a
    // later probe with the same id into a named registration.
    if (described != FDescriptions.end())
        FDescriptions.erase(described);
    if (!FWindows.IsWindow(window))
        return false;
    // The same id may be registered again and replaces its entry. Entries without a key
    // (virtualKey 0) do not clash with one another.
    for (const auto& [otherId, other] : FRegistrations)
        if (otherId != id && virtualKey != 0 && other.Modifiers == modifiers &&
            other.VirtualKey == virtualKey)
            return false;
    // A registration that names its entry goes to the desktop at every pass, so a trigger the
    // user freed in the desktop's settings binds at the next activation; an unnamed one (the
    // conflict check's probe) is answered from what the desktop said last.
    if (description.empty() && FRefusedTriggers.count(PreferredTrigger(modifiers, virtualKey)))
        return false;
    FRegistrations[id] = {window, modifiers, virtualKey, description};
    // The result is given before the desktop has been asked; a trigger it then declines shows up
    // only in FRefusedTriggers and DesktopTrigger.
    ScheduleBind();
    return true;
}

bool TPortalHotKeyService::UnregisterHotKey(TWindowHandle window, int id) {
    const auto found = FRegistrations.find(id);
    if (found == FRegistrations.end() || found->second.Window != window)
        return false;
    FRegistrations.erase(found);
    ScheduleBind();
    return true;
}

// Three answers: nullopt when the current session holds no shortcut with this description, an
// empty string when it was offered but no trigger is known, otherwise the desktop's own text. With
// equal descriptions the first one counts.
std::optional<std::string>
TPortalHotKeyService::DesktopTrigger(const std::string& description) const {
    for (const TShortcut& shortcut : FBound)
        if (shortcut.Description == description) {
            const auto trigger = FTriggers.find(shortcut.Id);
            return trigger != FTriggers.end() ? trigger->second : std::string();
        }
    return std::nullopt;
}

void TPortalHotKeyService::ReportChanged() const {
    if (FReportChanged)
        FReportChanged();
}

// Ids come from the descriptions, so that an entry keeps its id, and the desktop the trigger
// its user gave it, across restarts and edits of other entries.
std::vector<TPortalHotKeyService::TShortcut> TPortalHotKeyService::Shortcuts() const {
    std::vector<TShortcut> shortcuts;
    std::map<std::string, int> uses;
    for (const auto& [id, registration] : FRegistrations) {
        const std::string trigger =
            PreferredTrigger(registration.Modifiers, registration.VirtualKey);
        if (trigger.empty())
            continue; // no key: registered, never fires
        std::string shortcutId =
            registration.Description.empty() ? trigger : registration.Description;
        // Ids must differ within a session, so repeats are numbered in the order of the
        // registration ids: two entries named Mail become "Mail" and "Mail #2".
        if (const int use = ++uses[shortcutId]; use > 1)
            shortcutId += " #" + std::to_string(use);
        shortcuts.push_back({shortcutId, registration.Description, trigger, id});
    }
    return shortcuts;
}

void TPortalHotKeyService::ScheduleBind() {
    if (FBindPending)
        return;
    FBindPending = true;
    // Runs once control is back in the event loop, so a run of registrations costs one Bind;
    // FBindPending keeps further calls from adding timers.
    QTimer::singleShot(0, this, [this] { Bind(); });
}

void TPortalHotKeyService::Bind() {
    FBindPending = false;
    if (FBinding || FClosing) {
        FBindAgain = true;
        return;
    }
    std::vector<TShortcut> shortcuts = Shortcuts();
    if (!FSession.isEmpty()) {
        if (shortcuts == FBound)
            return;
        // The frontend closes a session on a thread of its own: a new session under the same
        // handle, made before that close is done, loses its place to it and is never activated.
        FBindAgain = true;
        CloseSession();
        return;
    }
    if (shortcuts.empty()) {
        ReportChanged();
        return;
    }
    FBinding = true;
    CreateSession(std::move(shortcuts));
}

void TPortalHotKeyService::CreateSession(std::vector<TShortcut> shortcuts) {
    TShortcutList list;
    for (const TShortcut& shortcut : shortcuts)
        list.append(
            {QString::fromStdString(shortcut.Id),
             {{QStringLiteral("description"), QString::fromStdString(shortcut.Description)},
              {QStringLiteral("preferred_trigger"), QString::fromStdString(shortcut.Trigger)}}});
    // KDE 5.27 registers only the shortcuts named in CreateSession's options, and ignores
    // those of BindShortcuts; other desktops take them from BindShortcuts.
    const QVariantMap options{{QStringLiteral("session_handle_token"), SessionToken},
                              {QStringLiteral("shortcuts"), QVariant::fromValue(list)}};
    // Both requests hang on FRequests rather than on this object, so that PortalOwnerChanged can
    // drop them by replacing it.
    TPortalRequest::Call(
        FBus, ShortcutsInterface, QStringLiteral("CreateSession"), {}, options, FRequests.get(),
        [this, shortcuts = std::move(shortcuts),
         list = std::move(list)](const TPortalResponse& response) mutable {
            if (response.Code != TPortalResponse::Success) {
                FBinding = false;
                Failed(QStringLiteral("CreateSession"), response);
                ReportChanged();
                return;
            }
            // The path and FOffered are set before BindShortcuts is sent, because Activated
            // ignores signals for another path and finds ids only in FOffered. FOffered takes a
            // copy here, as the list itself is moved into the next callback.
            FSession = SessionHandleOf(response.Results.value(QStringLiteral("session_handle")));
            FOffered = shortcuts;
            FBus.connect(TPortalRequest::Service, FSession, SessionInterface,
                         QStringLiteral("Closed"), this, SLOT(SessionClosed(QVariantMap)));
            TPortalRequest::Call(
                FBus, ShortcutsInterface, QStringLiteral("BindShortcuts"),
                {QVariant::fromValue(QDBusObjectPath(FSession)), QVariant::fromValue(list),
                 QString()},
                {}, FRequests.get(),
                [this, shortcuts = std::move(shortcuts)](const TPortalResponse& bound) {
                    FBinding = false;
                    if (bound.Code != TPortalResponse::Success) {
                        Failed(QStringLiteral("BindShortcuts"), bound);
                        // The session exists but holds nothing usable, so it is closed and its
                        // state cleared.
                        CloseSession();
                    } else {
                        Bound(shortcuts, bound.Results.value(QStringLiteral("shortcuts")));
                    }
                    ReportChanged();
                    // Goes through Bind again, which does nothing if the registrations are back to
                    // what was just bound.
                    if (std::exchange(FBindAgain, false))
                        ScheduleBind();
                });
        });
}

void TPortalHotKeyService::Bound(const std::vector<TShortcut>& shortcuts, const QVariant& results) {
    FUnavailable = false;
    FBound = shortcuts;
    // Emptied before the results are read, because a shortcut missing from FTriggers afterwards
    // counts as refused. The refused set is likewise rebuilt, so it describes the latest
    // successful bind only.
    FTriggers.clear();
    TakeTriggers(results);
    FRefusedTriggers.clear();
    for (const TShortcut& shortcut : shortcuts)
        if (!FTriggers.count(shortcut.Id)) {
            FRefusedTriggers.insert(shortcut.Trigger);
            qCWarning(lcPortalHotKeys).noquote()
                << "the desktop did not bind" << QString::fromStdString(shortcut.Trigger) << "for"
                << QString::fromStdString(shortcut.Id);
        }
}

// Adds or overwrites by id and removes nothing; a shortcut reported without a trigger description
// is stored with an empty string and still counts as bound.
void TPortalHotKeyService::TakeTriggers(const QVariant& shortcuts) {
    for (const auto& [id, properties] : ShortcutListOf(shortcuts))
        FTriggers[id.toStdString()] =
            properties.value(QStringLiteral("trigger_description")).toString().toStdString();
}

void TPortalHotKeyService::Failed(const QString& step, const TPortalResponse& response) {
    QString why;
    if (!response.Error.isEmpty())
        why = response.Error;
    else if (response.Code == TPortalResponse::Cancelled)
        why = QStringLiteral("the desktop refused");
    else
        why = QStringLiteral("the desktop answered with an error");
    // Said once below; each failure only for those who ask for the category.
    qCInfo(lcPortalHotKeys).noquote() << "GlobalShortcuts" << step << "failed:" << why;
    // Stays set until a later bind succeeds, whereas FReported is not reset, so the user is told
    // once in the lifetime of this object.
    FUnavailable = true;
    if (std::exchange(FReported, true))
        return;
    const std::string summary = "Quorvane's hot keys are off";
    const std::string body =
        "The desktop gives no global shortcuts (" + why.toStdString() +
        "). Bind \"quorvane --activate N\" in the desktop's keyboard settings to run "
        "command N.";
    std::cerr << "quorvane: " << summary << ": " << body << '\n';
    if (FNotifications)
        FNotifications->Notify(summary, body);
}

void TPortalHotKeyService::CloseSession() {
    if (FSession.isEmpty())
        return;
    FBus.disconnect(TPortalRequest::Service, FSession, SessionInterface, QStringLiteral("Closed"),
                    this, SLOT(SessionClosed(QVariantMap)));
    const QDBusPendingCall closing = FBus.asyncCall(QDBusMessage::createMethodCall(
        TPortalRequest::Service, FSession, SessionInterface, QStringLiteral("Close")));
    FClosing = true;
    auto* watcher = new QDBusPendingCallWatcher(closing, FRequests.get());
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        FClosing = false;
        if (std::exchange(FBindAgain, false))
            ScheduleBind();
    });
    Forget();
}

// FRegistrations stays, as the next Bind is built from it, and so does FRefusedTriggers, from
// which probes are answered between sessions.
void TPortalHotKeyService::Forget() {
    FSession.clear();
    FOffered.clear();
    FBound.clear();
    FTriggers.clear();
}

void TPortalHotKeyService::SessionClosed(const QVariantMap&) {
    qCInfo(lcPortalHotKeys) << "the desktop closed the session; binding again";
    // Needs the path, so it comes before Forget. No Close is sent, since the desktop has already
    // ended the session.
    FBus.disconnect(TPortalRequest::Service, FSession, SessionInterface, QStringLiteral("Closed"),
                    this, SLOT(SessionClosed(QVariantMap)));
    Forget();
    ReportChanged();
    ScheduleBind();
}

void TPortalHotKeyService::PortalOwnerChanged(const QString& owner) {
    // Sessions and requests die with the portal's connection.
    FRequests = std::make_unique<QObject>();
    FBinding = false;
    FClosing = false;
    FBindAgain = false;
    if (!FSession.isEmpty())
        FBus.disconnect(TPortalRequest::Service, FSession, SessionInterface,
                        QStringLiteral("Closed"), this, SLOT(SessionClosed(QVariantMap)));
    Forget();
    ReportChanged();
    ListenToPortal(false);
    if (owner.isEmpty())
        return;
    ListenToPortal(true);
    ScheduleBind();
}

void TPortalHotKeyService::Activated(const QDBusObjectPath& session, const QString& shortcutId,
                                     qulonglong, const QVariantMap&) {
    if (session.path() != FSession)
        return;
    for (const TShortcut& shortcut : FOffered) {
        if (shortcut.Id != shortcutId.toStdString())
            continue;
        const auto found = FRegistrations.find(shortcut.RegistrationId);
        // Unregistered after the session was made and before the next Bind replaced it: the
        // desktop still fires the shortcut, but nobody wants it.
        if (found == FRegistrations.end())
            return;
        const TRegistration& registration = found->second;
        // Modifiers fill the low 16 bits and the virtual key the bits above: modifiers 3 with key
        // 0x4E give 0x004E0003.
        const auto lParam = static_cast<std::int32_t>(registration.Modifiers |
                                                      (unsigned(registration.VirtualKey) << 16));
        FWindows.PostMessage(registration.Window, WM_HOTKEY,
                             static_cast<std::uint32_t>(shortcut.RegistrationId), lParam);
        return;
    }
}

void TPortalHotKeyService::ShortcutsChanged(const QDBusObjectPath& session,
                                            const QDBusMessage& message) {
    // The list is the second argument, so a shorter message is ignored, as is one about another
    // session.
    if (session.path() != FSession || message.arguments().size() < 2)
        return;
    TakeTriggers(message.arguments().at(1));
    ReportChanged();
}
