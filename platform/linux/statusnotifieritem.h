// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QDBusVirtualObject>
#include <QIcon>
#include <QString>

#include <functional>

// One tray icon exported on the session bus as a StatusNotifierItem and registered with the
// tray host's watcher. Every call, property reads too, is answered only for a caller of this
// user: on a bus other users reach, a stranger must not raise the editor or pop the menu.
class TStatusNotifierItem : public QDBusVirtualObject {
    Q_OBJECT
public:
    // What the host asked for: Activate, SecondaryActivate or ContextMenu.
    enum class TRequest { Activate, SecondaryActivate, ContextMenu };
    using TRequested = std::function<void(TRequest)>;

    explicit TStatusNotifierItem(TRequested requested);
    ~TStatusNotifierItem() override;
    TStatusNotifierItem(const TStatusNotifierItem&) = delete;
    TStatusNotifierItem& operator=(const TStatusNotifierItem&) = delete;

    void SetIcon(const QIcon& icon);
    void SetToolTip(const QString& tip);

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    void Register();
    void Answer(const QDBusMessage& message);
    bool CallerIsThisUser(const QDBusMessage& message) const;
    QVariant Property(const QString& name) const;
    void Emit(const char* signal);

    TRequested FRequested;
    QString FConnectionName;
    QString FServiceName;
    QDBusConnection FBus;
    QDBusServiceWatcher FWatcherWatch; // a watcher that starts again forgets the items
    QIcon FIcon;
    QString FToolTip;
};
