// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "desktopnotifications.h"

#include <QDBusConnection>
#include <QObject>

#include <functional>
#include <string>

// Notifications through org.freedesktop.Notifications on the session bus. The call does not
// wait for the server; when none answers, the fallback shows the text instead.
class TFreedesktopNotifications : public TDesktopNotifications {
public:
    using TFallback = std::function<void(const std::string& summary, const std::string& body)>;

    TFreedesktopNotifications(QDBusConnection bus, TFallback fallback);
    TFreedesktopNotifications(const TFreedesktopNotifications&) = delete;
    TFreedesktopNotifications& operator=(const TFreedesktopNotifications&) = delete;

    void Notify(const std::string& summary, const std::string& body) override;

private:
    QDBusConnection FBus;
    TFallback FFallback;
    // Owns the replies still awaited, so none is handled after this object has gone.
    QObject FPending;
};
