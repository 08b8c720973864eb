// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <vector>

// The test's side of tests/wayland/standin-portal: its control interface, and its record of
// calls (the file with-weston names in QUORVANE_TEST_PORTAL_RECORD).
class TStandinPortal {
public:
    static const QString GlobalShortcuts; // org.freedesktop.portal.GlobalShortcuts
    static const QString RemoteDesktop;   // org.freedesktop.portal.RemoteDesktop

    // How many bound sessions holding the id got the signal.
    unsigned Activate(const QString& shortcutId);
    unsigned Deactivate(const QString& shortcutId);
    void SetRefusal(const QString& interface, unsigned code);
    void RefuseShortcut(const QString& shortcutId);
    void Reassign(const QString& shortcutId, const QString& trigger);
    void SetOtherRequestPaths(bool other);
    // A session's Close is answered, and the session gone (record "SessionGone"), this much
    // later.
    void SetCloseDelay(std::chrono::milliseconds delay);
    unsigned CloseSessions(const QString& interface);
    QStringList Sessions();
    // Forgets refusals, reassignments, other request paths and the close delay.
    void Reset();
    void Hide();
    void Show();

    // Every record entry so far, oldest first; calls have kind "call", signals kind "signal".
    static std::vector<QJsonObject> Records();
    // The entries of one member ("BindShortcuts", "Activated"...).
    static std::vector<QJsonObject> Records(const QString& member);
    // Processes Qt events until the condition holds or the time is up; the last result.
    static bool WaitFor(const std::function<bool()>& condition,
                        std::chrono::milliseconds timeout = std::chrono::seconds(10));

private:
    QDBusMessage Call(const QString& method, const QVariantList& arguments = {});
};
