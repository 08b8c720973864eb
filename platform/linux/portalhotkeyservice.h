// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hotkeyservice.h"
#include "portalrequest.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class QDBusServiceWatcher;
class TDesktopNotifications;

// Hot keys of a Wayland session, kept by the desktop through the GlobalShortcuts portal. The
// registrations of one turn of the event loop (an activation pass) become one session with one
// shortcut each; a session binds only once, so a change closes it and binds anew. Activated is
// posted to the window as WM_HOTKEY, as a key press is on X11.
class TPortalHotKeyService : public QObject, public THotKeyService {
    Q_OBJECT
public:
    // notifications may be null: then what goes wrong is said on stderr only.
    TPortalHotKeyService(TMessageWindows& windows, TDesktopNotifications* notifications,
                         QDBusConnection bus = QDBusConnection::sessionBus());
    ~TPortalHotKeyService() override;
    TPortalHotKeyService(const TPortalHotKeyService&) = delete;
    TPortalHotKeyService& operator=(const TPortalHotKeyService&) = delete;

    // Refused only for a combination this process holds already, or, when no description came
    // first (the conflict check's probe), for one the desktop did not bind the last time.
    bool RegisterHotKey(TWindowHandle window, int id, unsigned modifiers, int virtualKey) override;
    bool UnregisterHotKey(TWindowHandle window, int id) override;
    void DescribeHotKey(TWindowHandle window, int id, const std::string& description) override;

    std::optional<std::string> DesktopTrigger(const std::string& description) const override;
    bool LeftToDesktopSettings() const override { return FUnavailable; }
    void SetDesktopReportHandler(std::function<void()> changed) override {
        FReportChanged = std::move(changed);
    }

    // The freedesktop shortcuts syntax: Ctrl+Alt+N is "CTRL+ALT+n"; empty for a virtual key
    // without a keysym.
    static std::string PreferredTrigger(unsigned modifiers, int virtualKey);

    // The session_handle_token of every session: KDE names the program's shortcut group after it,
    // so a user's own triggers survive restarts.
    static const QString SessionToken;

private Q_SLOTS:
    void Activated(const QDBusObjectPath& session, const QString& shortcutId, qulonglong timestamp,
                   const QVariantMap& options);
    void ShortcutsChanged(const QDBusObjectPath& session, const QDBusMessage& message);
    void SessionClosed(const QVariantMap& details);

private:
    struct TRegistration {
        TWindowHandle Window = 0;
        unsigned Modifiers = 0;
        int VirtualKey = 0;
        std::string Description;
    };
    struct TShortcut {
        std::string Id;
        std::string Description;
        std::string Trigger;
        int RegistrationId;
        bool operator==(const TShortcut&) const = default;
    };

    void ListenToPortal(bool listen);
    std::vector<TShortcut> Shortcuts() const;
    void ScheduleBind();
    void Bind();
    // CreateSession, then BindShortcuts with the same list.
    void CreateSession(std::vector<TShortcut> shortcuts);
    void Bound(const std::vector<TShortcut>& shortcuts, const QVariant& results);
    void TakeTriggers(const QVariant& shortcuts);
    void Failed(const QString& step, const TPortalResponse& response);
    void CloseSession();
    void Forget();
    void PortalOwnerChanged(const QString& owner);
    void ReportChanged() const;

    TMessageWindows& FWindows;
    TDesktopNotifications* FNotifications;
    QDBusConnection FBus;
    std::map<int, TRegistration> FRegistrations; // by id
    std::map<int, std::string> FDescriptions;    // by id, for the next registration
    // What the current session was given; KDE fires those named in CreateSession before
    // BindShortcuts has answered.
    std::vector<TShortcut> FOffered;
    std::vector<TShortcut> FBound;                // what the current session holds
    std::map<std::string, std::string> FTriggers; // shortcut id -> trigger the desktop reports
    std::set<std::string> FRefusedTriggers;       // preferred triggers the desktop did not bind
    QString FSession;                             // the current session's path, empty when none
    std::unique_ptr<QObject> FRequests;           // context of the requests in flight
    std::unique_ptr<QDBusServiceWatcher> FPortalWatcher;
    bool FBindPending = false;
    bool FBinding = false;
    bool FClosing = false; // the last session's Close is not answered yet
    bool FBindAgain = false;
    bool FReported = false;    // the desktop's refusal was said
    bool FUnavailable = false; // the last attempt to bind failed
    std::function<void()> FReportChanged;
};
