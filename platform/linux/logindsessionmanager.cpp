#include "logindsessionmanager.h"

#include "hotkeyentry.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QLoggingCategory>
#include <functional>
#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(lcSession, "quorvane.platform.session")

const QString Login1 = QStringLiteral("org.freedesktop.login1");
const QString ManagerPath = QStringLiteral("/org/freedesktop/login1");
const QString ManagerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString SessionInterface = QStringLiteral("org.freedesktop.login1.Session");

using TReplyHandler = std::function<void(const QDBusMessage&)>;

void Call(const QString& path, const QString& interface, const QString& method,
          const QVariantList& arguments, TReplyHandler then = {}) {
    auto message = QDBusMessage::createMethodCall(Login1, path, interface, method);
    message.setArguments(arguments);
    // A hot key must never raise a password prompt: polkit's answer without asking is final.
    message.setInteractiveAuthorizationAllowed(false);
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::systemBus().asyncCall(message));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
                     [method, then = std::move(then)](QDBusPendingCallWatcher* call) {
                         call->deleteLater();
                         const QDBusMessage reply = call->reply();
                         if (reply.type() == QDBusMessage::ErrorMessage) {
                             qCWarning(lcSession).noquote()
                                 << "logind" << method << "failed:" << reply.errorMessage();
                             return;
                         }
                         if (then)
                             then(reply);
                     });
}

void CallManager(const QString& method, const QVariantList& arguments, TReplyHandler then = {}) {
    Call(ManagerPath, ManagerInterface, method, arguments, std::move(then));
}

void TerminateSession(const QString& id) {
    CallManager(QStringLiteral("TerminateSession"), {id});
}

// Without XDG_SESSION_ID (a program started outside the login session's environment) the
// session is the one logind files this process under.
void TerminateOwnSession() {
    CallManager(
        QStringLiteral("GetSessionByPID"), {quint32(::getpid())}, [](const QDBusMessage& reply) {
            const auto path = reply.arguments().value(0).value<QDBusObjectPath>().path();
            Call(path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                 {SessionInterface, QStringLiteral("Id")}, [](const QDBusMessage& property) {
                     TerminateSession(
                         property.arguments().value(0).value<QDBusVariant>().variant().toString());
                 });
        });
}

} // namespace

void TLogindSessionManager::ExitWindows(unsigned flags) {
    constexpr bool interactive = false;
    switch (flags) {
    case EWX_SHUTDOWN:
        CallManager(QStringLiteral("PowerOff"), {interactive});
        break;
    case EWX_REBOOT:
        CallManager(QStringLiteral("Reboot"), {interactive});
        break;
    case EWX_LOGOFF:
        if (const QString id = qEnvironmentVariable("XDG_SESSION_ID"); !id.isEmpty())
            TerminateSession(id);
        else
            TerminateOwnSession();
        break;
    default:
        qCWarning(lcSession) << "no way to exit the session with the flags" << flags;
        break;
    }
}
