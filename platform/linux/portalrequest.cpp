// SPDX-License-Identifier: GPL-3.0-or-later
#include "portalrequest.h"

#include "logcategory.h"

#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QRandomGenerator>

// Carries one portal call from sending to its single callback, using an object that owns itself.
// Call creates the request, subscribes through Listen and only then lets Send issue the call
// asynchronously. After that two events can come in either order: the reply, which Replied uses to
// settle the request path, and the Response signal, which Respond matches against that path. A
// failed subscription, an error reply and a matching Response all end in Finish, which
// unsubscribes, schedules deletion and runs the callback.
QUORVANE_LOGGING_CATEGORY(lcPortal, "quorvane.platform.portal")

namespace {

const QString RequestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString ResponseSignal = QStringLiteral("Response");
const char* const RespondSlot = SLOT(Respond(uint, QVariantMap, QDBusMessage));

// A fresh object path element for each request: the path of a request that is still open must
// not be reused, and tokens of two requests in flight must differ.
QString NewHandleToken() {
    // Zero-padded to 16 hex digits, so a random value of 255 gives quorvane_00000000000000ff, and
    // the token holds only characters allowed in an object path element.
    return QStringLiteral("quorvane_%1")
        .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
}

} // namespace

const QString TPortalRequest::Service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString TPortalRequest::ObjectPath = QStringLiteral("/org/freedesktop/portal/desktop");

QString TPortalRequest::SenderElement(const QDBusConnection& bus) {
    QString sender = bus.baseService();
    if (sender.startsWith(QLatin1Char(':')))
        sender.remove(0, 1);
    // A unique name of ":1.42" ends up as "1_42".
    return sender.replace(QLatin1Char('.'), QLatin1Char('_'));
}

QString TPortalRequest::RequestPath(const QDBusConnection& bus, const QString& handleToken) {
    return ObjectPath + QStringLiteral("/request/") + SenderElement(bus) + QLatin1Char('/') +
           handleToken;
}

QString TPortalRequest::SessionPath(const QDBusConnection& bus, const QString& sessionHandleToken) {
    return ObjectPath + QStringLiteral("/session/") + SenderElement(bus) + QLatin1Char('/') +
           sessionHandleToken;
}

void TPortalRequest::Call(QDBusConnection bus, const QString& interface, const QString& method,
                          const QVariantList& arguments, QVariantMap options, QObject* context,
                          TCallback done) {
    const QString token = NewHandleToken();
    // Insert replaces a handle_token the caller may have set, since the predicted path is built
    // from this token.
    options.insert(QStringLiteral("handle_token"), token);
    auto* request = new TPortalRequest(bus, RequestPath(bus, token), context, std::move(done));
    if (!request->Listen()) {
        // Here the callback runs before Call returns, so callers must be ready for that.
        request->Finish({TPortalResponse::Failed, {}, QStringLiteral("cannot listen on the bus")});
        return;
    }
    QVariantList all = arguments;
    all.append(options);
    request->Send(interface, method, std::move(all));
}

// The context becomes the parent, so destroying it deletes the request and the callback is not
// run.
TPortalRequest::TPortalRequest(QDBusConnection bus, QString predictedPath, QObject* context,
                               TCallback done)
    : QObject(context), FBus(std::move(bus)), FDone(std::move(done)),
      FPath(std::move(predictedPath)) {}

// Every Response to this connection, whatever its path: the path is only certain once the
// call's reply names it.
bool TPortalRequest::Listen() {
    FListening =
        FBus.connect(Service, QString(), RequestInterface, ResponseSignal, this, RespondSlot);
    return FListening;
}

void TPortalRequest::Unlisten() {
    if (FListening)
        FBus.disconnect(Service, QString(), RequestInterface, ResponseSignal, this, RespondSlot);
    FListening = false;
}

void TPortalRequest::Send(const QString& interface, const QString& method, QVariantList arguments) {
    auto message = QDBusMessage::createMethodCall(Service, ObjectPath, interface, method);
    message.setArguments(arguments);
    // As a child of the request, the watcher goes with it when a Response finishes the request
    // before the reply arrives.
    auto* watcher = new QDBusPendingCallWatcher(FBus.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, method](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                const QDBusMessage reply = call->reply();
                if (reply.type() == QDBusMessage::ErrorMessage) {
                    // The caller tells the user what it means; here only for debugging.
                    qCInfo(lcPortal).noquote()
                        << "portal" << method << "failed:" << reply.errorMessage();
                    Finish({TPortalResponse::Failed, {}, reply.errorMessage()});
                    return;
                }
                // A reply without an object path gives an empty string here, which leaves the
                // predicted path in force.
                Replied(reply.arguments().value(0).value<QDBusObjectPath>().path());
            });
}

void TPortalRequest::Replied(const QString& path) {
    FReplied = true;
    // Portals older than the predicted-path rule pick their own path.
    if (!path.isEmpty())
        FPath = path;
    // A Response kept under the path the reply has just named finishes the request now, because
    // the signal will not come again.
    if (const auto early = FEarly.constFind(FPath); early != FEarly.constEnd())
        Finish(*early);
    FEarly.clear();
}

void TPortalRequest::Respond(uint code, const QVariantMap& results, const QDBusMessage& message) {
    // Other requests on this connection are heard here too. Before the reply a foreign path may
    // still prove to be ours, so its answer is kept; afterwards it is ignored.
    const TPortalResponse response{code, results, {}};
    if (message.path() == FPath)
        Finish(response);
    else if (!FReplied)
        FEarly.insert(message.path(), response);
}

void TPortalRequest::Finish(const TPortalResponse& response) {
    if (FFinished)
        return;
    FFinished = true;
    Unlisten();
    // Deletion waits for the event loop because Finish runs inside this object's own slot or its
    // watcher's signal.
    deleteLater();
    if (FDone)
        FDone(response);
}
