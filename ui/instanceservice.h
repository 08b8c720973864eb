#pragma once

#include "messagewindows.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

// The running instance is the owner of this name on the session bus; its main window's
// procedure answers SendMessage on the object.
inline constexpr char InstanceServiceName[] = "org.quorvane.TfrmHotkeyEdit";
inline constexpr char InstanceObjectPath[] = "/TfrmHotkeyEdit";
inline constexpr char InstanceInterfaceName[] = "org.quorvane.TfrmHotkeyEdit";

enum class TInstanceClaim {
    Owner, // this process is the instance
    Taken, // another process owns the name
    NoBus, // no session bus: run alone
};

// The instance's end of the private messages. Only callers of the same user are answered.
class TInstanceService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.quorvane.TfrmHotkeyEdit")

public:
    explicit TInstanceService(QDBusConnection connection, QObject* parent = nullptr);
    ~TInstanceService() override;

    // Takes the name without queueing, so of two processes claiming at once exactly one wins.
    TInstanceClaim Claim(QString& error);
    // Exports the object; calls go to the procedure from then on. onlyThisUserConnects: the
    // bus admits no other user, so a caller that has left before its user could be asked was
    // this user.
    bool Serve(TWindowProcedure procedure, bool onlyThisUserConnects, QString& error);
    // What Activate does: carry out a command as its hot key would; false for no such command.
    void ServeActivate(std::function<bool(int index)> activate) { FActivate = std::move(activate); }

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

struct TInstanceReply {
    enum class TStatus { Answered, NoInstance, Failed } Status = TStatus::Failed;
    std::int32_t Result = -1; // the procedure's result, when Answered
    QString Error;            // when Failed
};

// Calls SendMessage on the running instance and waits for its answer.
TInstanceReply SendInstanceMessage(QDBusConnection connection, std::uint32_t msg,
                                   std::uint32_t wParam, std::int32_t lParam);
// Calls Activate on the running instance and waits for its answer.
TInstanceReply ActivateInstanceCommand(QDBusConnection connection, std::int32_t index);
