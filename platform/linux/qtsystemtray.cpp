// SPDX-License-Identifier: GPL-3.0-or-later
#include "qtsystemtray.h"

#include "busaccess.h"
#include "logcategory.h"

#include <QBuffer>
#include <QCursor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QImageReader>
#include <QMenu>
#include <QPixmap>

#include <algorithm>

QUORVANE_LOGGING_CATEGORY(lcTray, "quorvane.platform.tray")

namespace {

const QString WatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");

// Qt picks the D-Bus protocol by the same test, once per process, when the first tray icon is
// made; asking at the same moment gives the same answer.
bool DBusTrayHostPresent() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    if (!bus.interface()->isServiceRegistered(WatcherService).value())
        return false;
    QDBusInterface watcher(WatcherService, QStringLiteral("/StatusNotifierWatcher"), WatcherService,
                           bus);
    return watcher.property("IsStatusNotifierHostRegistered").toBool();
}

// Qt exports its tray items, and a menu given to a D-Bus tray host, to anyone on the bus, with
// no way to see who calls: on a bus other users reach, the icons are our own items, which
// answer only this user, and the program shows the menu itself.
TQtSystemTray::TDBusTray ChooseDBusTray() {
    if (!DBusTrayHostPresent())
        return TQtSystemTray::TDBusTray::None;
    if (OnlyThisUserReachesBus(SessionBusAddress()))
        return TQtSystemTray::TDBusTray::ByQt;
    qCWarning(lcTray) << "the session bus is open to other users: the tray menu is not handed to"
                         " the tray host";
    return TQtSystemTray::TDBusTray::OwnItems;
}

QIcon IconFromFileBytes(const std::string& bytes) {
    QIcon icon;
    QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    for (int i = 0, count = reader.imageCount(); i < count && reader.jumpToImage(i); ++i) {
        const QImage image = reader.read();
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

} // namespace

TQtSystemTray::TQtSystemTray(TMessageWindows& windows)
    : FWindows(windows), FDBusTray(ChooseDBusTray()) {}

TQtSystemTray::~TQtSystemTray() = default;

bool TQtSystemTray::NotifyIcon(std::uint32_t message, const TNotifyIconData& data) {
    const TKey key{data.Window, data.Id};
    auto found = FShown.find(key);
    switch (message) {
    case NIM_ADD: {
        if (found != FShown.end() || !FWindows.IsWindow(data.Window))
            return false;
        TShown& shown = FShown[key];
        if (FDBusTray == TDBusTray::OwnItems) {
            shown.Item = std::make_unique<TStatusNotifierItem>(
                [this, key](TStatusNotifierItem::TRequest request) { Report(key, request); });
            Apply(shown, data);
            return true;
        }
        shown.Icon = std::make_unique<QSystemTrayIcon>();
        QObject::connect(
            shown.Icon.get(), &QSystemTrayIcon::activated,
            [this, key](QSystemTrayIcon::ActivationReason reason) { Report(key, reason); });
        if (HostShowsMenu())
            if (auto menu = FMenus.find(key); menu != FMenus.end())
                shown.Icon->setContextMenu(menu->second);
        Apply(shown, data);
        shown.Icon->show();
        return true;
    }
    case NIM_MODIFY:
        if (found == FShown.end())
            return false;
        Apply(found->second, data);
        return true;
    case NIM_DELETE:
        if (found == FShown.end())
            return false;
        if (found->second.Icon)
            found->second.Icon->hide();
        FShown.erase(found);
        return true;
    default:
        return false;
    }
}

void TQtSystemTray::Apply(TShown& shown, const TNotifyIconData& data) {
    if (data.Flags & NIF_MESSAGE) {
        shown.Reports = true;
        shown.CallbackMessage = data.CallbackMessage;
    }
    if (data.Flags & NIF_ICON) {
        const QIcon& icon = IconOf(data.Icon);
        if (shown.Icon)
            shown.Icon->setIcon(icon);
        else
            shown.Item->SetIcon(icon);
    }
    if (data.Flags & NIF_TIP) {
        const QString tip = QString::fromUtf8(
            data.Tip.data(), static_cast<qsizetype>(std::min(data.Tip.size(), MaxTipLength)));
        if (shown.Icon)
            shown.Icon->setToolTip(tip);
        else
            shown.Item->SetToolTip(tip);
    }
}

const QIcon& TQtSystemTray::IconOf(const std::string& bytes) {
    auto found = std::find_if(FRecentIcons.begin(), FRecentIcons.end(),
                              [&](const auto& recent) { return recent.first == bytes; });
    if (found == FRecentIcons.end()) {
        if (FRecentIcons.size() == RecentIconCount)
            FRecentIcons.pop_back();
        FRecentIcons.emplace_back(bytes, IconFromFileBytes(bytes));
        found = FRecentIcons.end() - 1;
    }
    std::rotate(FRecentIcons.begin(), found, found + 1);
    return FRecentIcons.front().second;
}

void TQtSystemTray::SetMenu(TWindowHandle window, std::uint32_t id, QMenu* menu) {
    const TKey key{window, id};
    FMenus[key] = menu;
    // On the X11 protocol Qt would pop a context menu up by itself on the press; there the
    // owner's popup does it instead.
    if (HostShowsMenu())
        if (auto found = FShown.find(key); found != FShown.end())
            found->second.Icon->setContextMenu(menu);
}

void TQtSystemTray::PopupMenu(QMenu& menu) {
    if (HostShowsMenu())
        return;
    menu.exec(QCursor::pos());
}

void TQtSystemTray::ShowBalloon(const std::string& title, const std::string& text) {
    // Our own items have no balloon: the D-Bus protocol leaves those to a notification server.
    if (FShown.empty() || !FShown.begin()->second.Icon)
        return;
    FShown.begin()->second.Icon->showMessage(QString::fromStdString(title),
                                             QString::fromStdString(text));
}

QSystemTrayIcon* TQtSystemTray::Find(TWindowHandle window, std::uint32_t id) const {
    auto found = FShown.find({window, id});
    return found == FShown.end() ? nullptr : found->second.Icon.get();
}

void TQtSystemTray::Report(TKey key, TStatusNotifierItem::TRequest request) {
    switch (request) {
    case TStatusNotifierItem::TRequest::Activate:
        Report(key, QSystemTrayIcon::Trigger);
        break;
    case TStatusNotifierItem::TRequest::SecondaryActivate:
        Report(key, QSystemTrayIcon::MiddleClick);
        break;
    case TStatusNotifierItem::TRequest::ContextMenu:
        Report(key, QSystemTrayIcon::Context);
        break;
    }
}

void TQtSystemTray::Report(TKey key, QSystemTrayIcon::ActivationReason reason) {
    auto found = FShown.find(key);
    if (found == FShown.end() || !found->second.Reports)
        return;
    // The host tells what happened, not which button went down and up; the pairs are what the
    // owner's mouse handling expects of one click.
    std::int32_t first = 0;
    std::int32_t second = 0;
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        first = WM_LBUTTONDOWN;
        second = WM_LBUTTONUP;
        break;
    case QSystemTrayIcon::DoubleClick:
        first = WM_LBUTTONDBLCLK;
        second = WM_LBUTTONUP;
        break;
    case QSystemTrayIcon::Context:
        first = WM_RBUTTONDOWN;
        second = WM_RBUTTONUP;
        break;
    case QSystemTrayIcon::MiddleClick:
        first = WM_MBUTTONDOWN;
        second = WM_MBUTTONUP;
        break;
    case QSystemTrayIcon::Unknown:
        return;
    }
    const TWindowHandle window = key.first;
    const std::uint32_t message = found->second.CallbackMessage;
    FWindows.PostMessage(window, message, key.second, first);
    FWindows.PostMessage(window, message, key.second, second);
}
