// SPDX-License-Identifier: GPL-3.0-or-later
#include "statusnotifieritem.h"

#include "logcategory.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QImage>
#include <QPixmap>
#include <QtEndian>

#include <atomic>

#include <unistd.h>

// Serves the StatusNotifierItem protocol by hand, as a virtual D-Bus object on a connection of its
// own. Construction claims a bus name, exports the object and only then announces it to the
// watcher. The setters store a value and emit a bare signal, upon which the host reads the value
// back through Get or GetAll, both answered by Property. Incoming calls are queued by
// handleMessage and served in Answer, which checks the caller's user before it looks at what is
// asked.
QUORVANE_LOGGING_CATEGORY(lcItem, "quorvane.platform.tray")

namespace {

const QString ItemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString PropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString IntrospectableInterface = QStringLiteral("org.freedesktop.DBus.Introspectable");
const QString ItemPath = QStringLiteral("/StatusNotifierItem");
const QString WatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");

// One picture as the protocol carries it: ARGB32, each pixel in network byte order.
struct TItemPixmap {
    int Width = 0;
    int Height = 0;
    // Width * Height * 4 bytes, row after row from the top with no padding between rows.
    QByteArray Pixels;
};
using TItemPixmaps = QList<TItemPixmap>;

// The members stand in the order of the wire signature (sa(iiay)ss), which the two operators below
// have to keep.
struct TItemToolTip {
    QString IconName;
    TItemPixmaps Pixmaps;
    QString Title;
    QString Text;
};

// The structure brackets make this one value of type (iiay), the element type of IconPixmap;
// without them the three fields would go out as separate values.
QDBusArgument& operator<<(QDBusArgument& argument, const TItemPixmap& pixmap) {
    argument.beginStructure();
    argument << pixmap.Width << pixmap.Height << pixmap.Pixels;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, TItemPixmap& pixmap) {
    argument.beginStructure();
    argument >> pixmap.Width >> pixmap.Height >> pixmap.Pixels;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const TItemToolTip& tip) {
    argument.beginStructure();
    argument << tip.IconName << tip.Pixmaps << tip.Title << tip.Text;
    argument.endStructure();
    return argument;
}

// Nothing here reads a tooltip, but qDBusRegisterMetaType needs both directions for a type, so
// this has to mirror the writing operator.
const QDBusArgument& operator>>(const QDBusArgument& argument, TItemToolTip& tip) {
    argument.beginStructure();
    argument >> tip.IconName >> tip.Pixmaps >> tip.Title >> tip.Text;
    argument.endStructure();
    return argument;
}

// Gives one entry for each size the icon offers, so the host can pick the closest; an icon without
// pictures gives an empty list.
TItemPixmaps PixmapsOf(const QIcon& icon) {
    TItemPixmaps pixmaps;
    for (const QSize& size : icon.availableSizes()) {
        const QImage image = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
        // The dimensions come from the image and not from the size asked for, since QIcon may
        // return another size and the numbers must match the bytes that follow.
        TItemPixmap pixmap{image.width(), image.height(), {}};
        pixmap.Pixels.resize(qsizetype(image.width()) * image.height() * 4);
        auto* out = reinterpret_cast<quint32*>(pixmap.Pixels.data());
        // An opaque pixel 0xFF102030 must travel as the bytes FF 10 20 30. A little-endian machine
        // holds it as 30 20 10 FF, so each value is swapped; on a big-endian one qToBigEndian
        // changes nothing.
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                *out++ = qToBigEndian(line[x]);
        }
        pixmaps.append(pixmap);
    }
    return pixmaps;
}

const char* const Introspection = R"xml(<interface name="org.kde.StatusNotifierItem">
  <property name="Category" type="s" access="read"/>
  <property name="Id" type="s" access="read"/>
  <property name="Title" type="s" access="read"/>
  <property name="Status" type="s" access="read"/>
  <property name="WindowId" type="i" access="read"/>
  <property name="IconName" type="s" access="read"/>
  <property name="IconPixmap" type="a(iiay)" access="read"/>
  <property name="OverlayIconName" type="s" access="read"/>
  <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
  <property name="AttentionIconName" type="s" access="read"/>
  <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
  <property name="AttentionMovieName" type="s" access="read"/>
  <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
  <property name="ItemIsMenu" type="b" access="read"/>
  <property name="Menu" type="o" access="read"/>
  <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
  <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
  <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
  <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
  <signal name="NewTitle"/>
  <signal name="NewIcon"/>
  <signal name="NewAttentionIcon"/>
  <signal name="NewOverlayIcon"/>
  <signal name="NewToolTip"/>
  <signal name="NewStatus"><arg name="status" type="s"/></signal>
</interface>
)xml";

// The names Get accepts and GetAll lists. A new property needs an entry here, one in the
// introspection XML and a branch in Property that returns the declared type.
const QStringList PropertyNames = {"Category",
                                   "Id",
                                   "Title",
                                   "Status",
                                   "WindowId",
                                   "IconName",
                                   "IconPixmap",
                                   "OverlayIconName",
                                   "OverlayIconPixmap",
                                   "AttentionIconName",
                                   "AttentionIconPixmap",
                                   "AttentionMovieName",
                                   "ToolTip",
                                   "ItemIsMenu",
                                   "Menu"};

// Each item has a connection of its own: the host finds an item at one path of a bus name.
QString NextConnectionName() {
    static std::atomic<int> count = 0;
    return QStringLiteral("quorvane-status-notifier-item-%1").arg(++count);
}

} // namespace

Q_DECLARE_METATYPE(TItemPixmap)
Q_DECLARE_METATYPE(TItemToolTip)

TStatusNotifierItem::TStatusNotifierItem(TRequested requested)
    : FRequested(std::move(requested)), FConnectionName(NextConnectionName()),
      FBus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, FConnectionName)),
      FWatcherWatch(WatcherService, FBus, QDBusServiceWatcher::WatchForRegistration) {
    // QtDBus can marshal these types only once they are registered, so this precedes the export,
    // after which a host may ask for them. Repeating it for each item does no harm.
    qDBusRegisterMetaType<TItemPixmap>();
    qDBusRegisterMetaType<TItemPixmaps>();
    qDBusRegisterMetaType<TItemToolTip>();
    // The number at the end of the connection name is reused: process 4120 with
    // quorvane-status-notifier-item-3 claims org.kde.StatusNotifierItem-4120-3, unique among
    // processes and among the items of one process.
    FServiceName = QStringLiteral("org.kde.StatusNotifierItem-%1-%2")
                       .arg(QCoreApplication::applicationPid())
                       .arg(FConnectionName.section('-', -1));
    // The steps run in this order and stop at the first that fails. After a failure the object
    // still exists, but it is not announced to the watcher.
    if (!FBus.isConnected() || !FBus.registerService(FServiceName) ||
        !FBus.registerVirtualObject(ItemPath, this)) {
        qCWarning(lcItem) << "could not export the tray icon on the session bus:"
                          << FBus.lastError().message();
        return;
    }
    // This also covers a watcher that starts after the item: the call below then reaches nobody,
    // and the notice of the new service repeats it.
    QObject::connect(&FWatcherWatch, &QDBusServiceWatcher::serviceRegistered, this,
                     &TStatusNotifierItem::Register);
    Register();
}

// The call is asynchronous and its answer is not looked at, so a missing or slow tray host does
// not hold up the program. Only the bus name is passed; the host looks for the object at the
// protocol's usual path, which is why ItemPath is fixed.
void TStatusNotifierItem::Register() {
    QDBusMessage call = QDBusMessage::createMethodCall(
        WatcherService, QStringLiteral("/StatusNotifierWatcher"), WatcherService,
        QStringLiteral("RegisterStatusNotifierItem"));
    call << FServiceName;
    FBus.asyncCall(call);
}

// Giving up the name is what tells the watcher that the item has gone. The connection itself
// closes when its last reference, FBus, is destroyed after this body.
TStatusNotifierItem::~TStatusNotifierItem() {
    FBus.unregisterObject(ItemPath);
    FBus.unregisterService(FServiceName);
    QDBusConnection::disconnectFromBus(FConnectionName);
}

void TStatusNotifierItem::SetIcon(const QIcon& icon) {
    FIcon = icon;
    Emit("NewIcon");
}

void TStatusNotifierItem::SetToolTip(const QString& tip) {
    FToolTip = tip;
    Emit("NewToolTip");
}

// The signal names no receiver and carries no value, so listeners learn only that something
// changed; the value itself is given out by Answer, after its check.
void TStatusNotifierItem::Emit(const char* signal) {
    FBus.send(QDBusMessage::createSignal(ItemPath, ItemInterface, QString::fromLatin1(signal)));
}

// Introspect calls do not depend on this override, because handleMessage claims every message and
// Answer wraps the same XML in a node element.
QString TStatusNotifierItem::introspect(const QString&) const {
    return Introspection;
}

bool TStatusNotifierItem::handleMessage(const QDBusMessage& message, const QDBusConnection&) {
    // QtDBus may hand the message over in its own thread; the answer needs the bus and the
    // owner's callback, both of the main thread.
    QMetaObject::invokeMethod(
        this, [this, message] { Answer(message); }, Qt::QueuedConnection);
    // True tells QtDBus that the message is taken, so it sends no answer of its own. Each path
    // through Answer therefore has to reply, or the caller waits until its call times out.
    return true;
}

// Asks the bus daemon which user owns the sender's connection. This is a blocking round trip for
// each message.
bool TStatusNotifierItem::CallerIsThisUser(const QDBusMessage& message) const {
    // One that has gone is of no known user; never serve an unknown caller.
    const QDBusReply<uint> uid = FBus.interface()->serviceUid(message.service());
    // A failed reply has the value 0, which is also root's user id, so validity is tested first;
    // otherwise a program run as root would accept an unknown caller.
    return uid.isValid() && uid.value() == getuid();
}

void TStatusNotifierItem::Answer(const QDBusMessage& message) {
    // A caller may mark its message as needing no reply, and then none is sent, not even an error.
    const auto reply = [&](const QDBusMessage& answer) {
        if (!message.isReplyRequired())
            return;
        FBus.send(answer);
    };
    if (!CallerIsThisUser(message)) {
        qCWarning(lcItem) << "refused a tray call" << message.member() << "from"
                          << message.service()
                          << "of another user or gone before its user was known";
        reply(message.createErrorReply(QDBusError::AccessDenied,
                                       "Only the user running Quorvane may use its tray icon"));
        return;
    }
    const QString interface = message.interface();
    const QString member = message.member();
    const QList<QVariant> arguments = message.arguments();
    if (interface == IntrospectableInterface && member == "Introspect") {
        reply(message.createReply(QStringLiteral("<node>%1</node>").arg(Introspection)));
        return;
    }
    if (interface == PropertiesInterface) {
        // The first argument of a property call names the interface meant; a request for another
        // one ends in the error below, as does Set, since all properties are read-only.
        const bool ours = !arguments.isEmpty() && arguments[0].toString() == ItemInterface;
        // The name is checked against the list because Property answers an unknown name with an
        // empty string, which would look like a real value.
        if (member == "Get" && ours && arguments.size() == 2 &&
            PropertyNames.contains(arguments[1].toString())) {
            // Get is declared to return a variant. Without the QDBusVariant wrapper, Title would
            // be sent as a plain string; the map of GetAll needs no wrapper, as QtDBus sends its
            // values as variants.
            reply(message.createReply(
                QVariant::fromValue(QDBusVariant(Property(arguments[1].toString())))));
        } else if (member == "GetAll" && ours) {
            QVariantMap all;
            for (const QString& name : PropertyNames)
                all.insert(name, Property(name));
            reply(message.createReply(all));
        } else {
            reply(message.createErrorReply(QDBusError::InvalidArgs, "No such readable property"));
        }
        return;
    }
    // D-Bus lets a caller leave the interface out, in which case the member name alone decides.
    if (interface == ItemInterface || interface.isEmpty()) {
        if (member == "Activate" || member == "SecondaryActivate" || member == "ContextMenu") {
            // The reply goes out before the callback runs, so the host need not wait for whatever
            // the owner does, such as showing a menu.
            reply(message.createReply());
            FRequested(member == "Activate"            ? TRequest::Activate
                       : member == "SecondaryActivate" ? TRequest::SecondaryActivate
                                                       : TRequest::ContextMenu);
            return;
        }
        // Scrolling is acknowledged but passed to nobody, since TRequest has no value for it.
        if (member == "Scroll") {
            reply(message.createReply());
            return;
        }
    }
    reply(message.createErrorReply(QDBusError::UnknownMethod, "No such method: " + member));
}

// The type of each QVariant decides the type on the wire, so it must match the signature in the
// introspection XML: an int for WindowId, a bool for ItemIsMenu.
QVariant TStatusNotifierItem::Property(const QString& name) const {
    const QString application = QCoreApplication::applicationName();
    if (name == "Category")
        return QStringLiteral("ApplicationStatus");
    if (name == "Id" || name == "Title")
        return application;
    if (name == "Status")
        return QStringLiteral("Active");
    if (name == "WindowId")
        return 0;
    if (name == "IconPixmap")
        return QVariant::fromValue(PixmapsOf(FIcon));
    // A typed empty list, since an empty QVariant has no D-Bus type and could not be sent.
    if (name == "OverlayIconPixmap" || name == "AttentionIconPixmap")
        return QVariant::fromValue(TItemPixmaps());
    // The whole tip goes into the title field; the icon name, the pictures and the text stay
    // empty.
    if (name == "ToolTip")
        return QVariant::fromValue(TItemToolTip{{}, {}, FToolTip, {}});
    if (name == "ItemIsMenu")
        return false;
    // An object path may not be empty, so this names a path where the item exports no menu. The
    // menu is asked for through ContextMenu instead.
    if (name == "Menu")
        return QVariant::fromValue(QDBusObjectPath("/NO_DBUSMENU"));
    return QString(); // the names of pictures by theme: there are none
}
