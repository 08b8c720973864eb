// SPDX-License-Identifier: GPL-3.0-or-later
#include "dbusinstanceservice.h"

#include "logcategory.h"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusReply>

#include <unistd.h>

QUORVANE_LOGGING_CATEGORY(lcInstance, "quorvane.instance")

namespace {

// Long enough for a busy instance, short enough that a hung one does not hold the caller.
constexpr int ReplyTimeoutMs = 10000;

} // namespace

TDBusInstanceService::TDBusInstanceService(QDBusConnection connection, QObject* parent)
    : QObject(parent), FConnection(std::move(connection)) {}

TDBusInstanceService::~TDBusInstanceService() {
    if (FProcedure)
        FConnection.unregisterObject(InstanceObjectPath);
    if (FOwner && FConnection.isConnected())
        FConnection.interface()->unregisterService(InstanceServiceName);
}

TInstanceClaim TDBusInstanceService::Claim(QString& error) {
    if (!FConnection.isConnected()) {
        error = FConnection.lastError().message();
        return TInstanceClaim::NoBus;
    }
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        FConnection.interface()->registerService(InstanceServiceName,
                                                 QDBusConnectionInterface::DontQueueService,
                                                 QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid()) {
        error = reply.error().message();
        return TInstanceClaim::NoBus;
    }
    FOwner = reply.value() == QDBusConnectionInterface::ServiceRegistered;
    return FOwner ? TInstanceClaim::Owner : TInstanceClaim::Taken;
}

bool TDBusInstanceService::Serve(TWindowProcedure procedure, bool onlyThisUserConnects,
                                 QString& error) {
    FProcedure = std::move(procedure);
    FOnlyThisUserConnects = onlyThisUserConnects;
    if (FConnection.registerObject(InstanceObjectPath, this, QDBusConnection::ExportAllSlots))
        return true;
    FProcedure = nullptr;
    error = FConnection.lastError().message();
    return false;
}

// The messages type into the user's windows, raise them and run commands: no other user may
// send them.
bool TDBusInstanceService::CallerAllowed() {
    if (!calledFromDBus() || CallerIsThisUser())
        return true;
    qCWarning(lcInstance) << "refused a message from" << message().service()
                          << "of another user or gone before its user was known";
    sendErrorReply(QDBusError::AccessDenied, "Only the user running Quorvane may send it messages");
    return false;
}

bool TDBusInstanceService::CallerIsThisUser() const {
    const QDBusReply<uint> uid = connection().interface()->serviceUid(message().service());
    if (uid.isValid())
        return uid.value() == getuid();
    // A call that awaits no reply (dbus-send without --print-reply) can come from a caller
    // that has left by now, and the bus keeps nothing of a connection that has gone. Such a
    // caller was this user only where no other user can connect.
    return FOnlyThisUserConnects &&
           uid.error().name() == QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner");
}

int TDBusInstanceService::Activate(int index) {
    if (!CallerAllowed())
        return -1;
    return FActivate && FActivate(index) ? 0 : -1;
}

int TDBusInstanceService::SendMessage(uint msg, uint wParam, int lParam) {
    if (!CallerAllowed())
        return -1;
    TMessage message{msg, wParam, lParam, -1};
    if (FProcedure)
        FProcedure(message);
    return message.Result;
}

namespace {

TInstanceReply CallInstance(QDBusConnection connection, const QString& method,
                            const QVariantList& arguments) {
    if (!connection.isConnected())
        return {TInstanceReply::TStatus::Failed, -1,
                "no session bus: " + connection.lastError().message()};
    QDBusMessage call = QDBusMessage::createMethodCall(InstanceServiceName, InstanceObjectPath,
                                                       InstanceInterfaceName, method);
    call.setAutoStartService(false);
    call.setArguments(arguments);
    const QDBusReply<int> reply = connection.call(call, QDBus::Block, ReplyTimeoutMs);
    if (reply.isValid())
        return {TInstanceReply::TStatus::Answered, reply.value(), {}};
    // Without auto-start the bus answers NameHasNoOwner, which Qt has no enumerator for.
    if (reply.error().type() == QDBusError::ServiceUnknown ||
        reply.error().name() == "org.freedesktop.DBus.Error.NameHasNoOwner")
        return {TInstanceReply::TStatus::NoInstance, -1, {}};
    return {TInstanceReply::TStatus::Failed, -1, reply.error().message()};
}

} // namespace

TInstanceReply SendInstanceMessage(QDBusConnection connection, std::uint32_t msg,
                                   std::uint32_t wParam, std::int32_t lParam) {
    return CallInstance(std::move(connection), "SendMessage",
                        {uint{msg}, uint{wParam}, int{lParam}});
}

TInstanceReply ActivateInstanceCommand(QDBusConnection connection, std::int32_t index) {
    return CallInstance(std::move(connection), "Activate", {int{index}});
}
