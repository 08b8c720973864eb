// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "instanceservice.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

// The running instance is the owner of this name on the session bus; its main window's
// procedure answers SendMessage on the object.
inline constexpr char InstanceServiceName[] = "org.quorvane.TfrmHotkeyEdit";
inline constexpr char InstanceObjectPath[] = "/TfrmHotkeyEdit";
inline constexpr char InstanceInterfaceName[] = "org.quorvane.TfrmHotkeyEdit";

// The instance on the session bus: the owner of the name, whose object takes the calls.
class TDBusInstanceService : public QObject, public TInstanceService, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.quorvane.TfrmHotkeyEdit")

public:
    explicit TDBusInstanceService(QDBusConnection connection, QObject* parent = nullptr);
    ~TDBusInstanceService() override;

    TInstanceClaim Claim(QString& error) override;
    bool Serve(TWindowProcedure procedure, bool onlyThisUserConnects, QString& error) override;
    void ServeActivate(std::function<bool(int index)> activate) override {
        FActivate = std::move(activate);
    }

public slots:
    int SendMessage(uint msg, uint wParam, int lParam);
    // 0 when the command ran, -1 when index is no command.
    int Activate(int index);

private:
    bool CallerAllowed();
    bool CallerIsThisUser() const;

    QDBusConnection FConnection;
    TWindowProcedure FProcedure;
    std::function<bool(int)> FActivate;
    bool FOwner = false;
    bool FOnlyThisUserConnects = false;
};

// Calls SendMessage on the running instance and waits for its answer.
TInstanceReply SendInstanceMessage(QDBusConnection connection, std::uint32_t msg,
                                   std::uint32_t wParam, std::int32_t lParam);
// Calls Activate on the running instance and waits for its answer.
TInstanceReply ActivateInstanceCommand(QDBusConnection connection, std::int32_t index);
