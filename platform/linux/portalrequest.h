// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

// What a desktop portal answered to one call.
struct TPortalResponse {
    enum TCode : unsigned { Success = 0, Cancelled = 1, Failed = 2 };
    unsigned Code = Failed;
    QVariantMap Results;
    QString Error; // why, when the call itself failed (no portal, no such method, bad arguments)
};

// One call to a desktop portal that answers through an org.freedesktop.portal.Request object.
// Response is subscribed before the call is sent, so an answer that comes before the call's own
// reply is never missed: on the predicted request path, or, for a portal that returns another
// path, on that one (its answers are kept until the reply names the path). Never blocks: the
// answer arrives through the callback, once, unless the context object is destroyed first.
class TPortalRequest : public QObject {
    Q_OBJECT
public:
    using TCallback = std::function<void(const TPortalResponse&)>;

    // Calls method of interface on the portal object. The options vardict goes last, as in every
    // portal method; a handle_token is added to it.
    static void Call(QDBusConnection bus, const QString& interface, const QString& method,
                     const QVariantList& arguments, QVariantMap options, QObject* context,
                     TCallback done);

    // The object path element the portal files this connection's requests and sessions under:
    // the unique name without ':' and with '.' as '_'.
    static QString SenderElement(const QDBusConnection& bus);
    static QString RequestPath(const QDBusConnection& bus, const QString& handleToken);
    static QString SessionPath(const QDBusConnection& bus, const QString& sessionHandleToken);

    static const QString Service;    // org.freedesktop.portal.Desktop
    static const QString ObjectPath; // /org/freedesktop/portal/desktop

private Q_SLOTS:
    void Respond(uint code, const QVariantMap& results, const QDBusMessage& message);

private:
    TPortalRequest(QDBusConnection bus, QString predictedPath, QObject* context, TCallback done);
    bool Listen();
    void Unlisten();
    void Send(const QString& interface, const QString& method, QVariantList arguments);
    void Replied(const QString& path);
    void Finish(const TPortalResponse& response);

    QDBusConnection FBus;
    TCallback FDone;
    QString FPath; // the request path: predicted until the call's reply names it
    bool FReplied = false;
    bool FListening = false;
    bool FFinished = false;
    QMap<QString, TPortalResponse> FEarly; // answers on other paths before the reply
};
