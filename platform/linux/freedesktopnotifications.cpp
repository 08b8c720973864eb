// SPDX-License-Identifier: GPL-3.0-or-later
#include "freedesktopnotifications.h"

#include "logcategory.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QStringList>
#include <QVariantMap>

// Sends a desktop notification as an asynchronous D-Bus call and hands the same text to the
// fallback when the bus is not connected or the call ends in an error. Notify returns without
// waiting for the server. The outcome arrives later through the event loop, in a handler bound to
// FPending.
QUORVANE_LOGGING_CATEGORY(lcNotifications, "quorvane.platform.notifications")

namespace {

const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString ObjectPath = QStringLiteral("/org/freedesktop/Notifications");

// A server that takes longer is as good as none: the fallback shows the text.
constexpr int ReplyTimeoutMs = 5000;
// The server's own default for how long a notification stays.
constexpr int ServerDefaultTimeout = -1;

QString Text(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

TFreedesktopNotifications::TFreedesktopNotifications(QDBusConnection bus, TFallback fallback)
    : FBus(std::move(bus)), FFallback(std::move(fallback)) {}

void TFreedesktopNotifications::Notify(const std::string& summary, const std::string& body) {
    if (!FBus.isConnected()) {
        if (FFallback)
            FFallback(summary, body);
        return;
    }
    auto call = QDBusMessage::createMethodCall(Service, ObjectPath, Service, "Notify");
    // The D-Bus signature comes from these C++ types, so their order and types must match the
    // Notify method. The id has to be unsigned, and 0 replaces no earlier notification.
    call << QStringLiteral("Quorvane") << uint{0} << QString() << Text(summary) << Text(body)
         << QStringList() << QVariantMap() << ServerDefaultTimeout;
    auto* watcher = new QDBusPendingCallWatcher(FBus.asyncCall(call, ReplyTimeoutMs), &FPending);
    // The handler runs after Notify has returned, so it holds copies of both strings rather than
    // references.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &FPending,
                     [this, summary, body](QDBusPendingCallWatcher* finished) {
                         // Deletion is deferred because the watcher is still emitting this signal
                         // and its error is read below.
                         finished->deleteLater();
                         if (!finished->isError())
                             return;
                         qCWarning(lcNotifications).noquote()
                             << "no desktop notification:" << finished->error().message();
                         if (FFallback)
                             FFallback(summary, body);
                     });
}
