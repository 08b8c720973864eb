// SPDX-License-Identifier: GPL-3.0-or-later
#include "logindsessionmanager.h"

#include "logcategory.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <unistd.h>

// Ends the login session, restarts or powers off the machine by asking logind, and returns before
// any answer is in. ExitWindows picks the logind method from the flags and hands it to
// StartLogindCall, which runs dbus-send as a child process and reacts to its signals from the
// event loop. Where one request needs the answer of another, the next call is started from the
// callback of the one before. A call that fails or times out is logged and its callback is not
// run, so such a chain simply stops there.
QUORVANE_LOGGING_CATEGORY(lcSession, "quorvane.platform.session")

namespace {

const QString Login1 = QStringLiteral("org.freedesktop.login1");
const QString ManagerPath = QStringLiteral("/org/freedesktop/login1");
const QString ManagerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString SessionInterface = QStringLiteral("org.freedesktop.login1.Session");

// logind answers at once; a bus silent for this long will not answer.
constexpr int CallTimeoutMs = 5000;

// The quoted value of the reply's last line: dbus-send prints an object path as
// `object path "/a/b"` and a variant as `variant string "c2"`.
QString ReplyValue(const QByteArray& output) {
    // Anchored at the end, so quotes earlier in the output are passed over: a reply ending in
    // variant string "c2" gives c2. A reply without a quoted last value gives an empty string.
    static const QRegularExpression quoted(QStringLiteral("\"([^\"]*)\"\\s*$"));
    return quoted.match(QString::fromUtf8(output).trimmed()).captured(1);
}

using TThen = std::function<void(const QString& value)>;

// arguments are in dbus-send's TYPE:VALUE form; then gets the reply's value.
void StartLogindCall(QObject& parent, const QString& path, const QString& interface,
                     const QString& method, const QStringList& arguments, TThen then = {}) {
    // Owned by parent, so destroying it also destroys a call still running; the timer in turn
    // belongs to the process.
    auto* process = new QProcess(&parent);
    auto* deadline = new QTimer(process);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, process, [process, method] {
        qCWarning(lcSession).noquote() << "logind" << method << "did not answer within"
                                       << CallTimeoutMs / 1000 << "s; given up";
        // Cut off before the kill, which would otherwise raise errorOccurred and finished and log
        // a second failure for the same call.
        process->disconnect();
        process->kill();
        process->waitForFinished();
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, method](QProcess::ProcessError error) {
                         // Other errors, such as a crash, are followed by finished, which logs and
                         // deletes there. A process that never started emits no finished, so it is
                         // cleaned up here.
                         if (error != QProcess::FailedToStart)
                             return;
                         qCWarning(lcSession).noquote()
                             << "logind" << method
                             << "failed: dbus-send cannot be started:" << process->errorString();
                         process->deleteLater();
                     });
    QObject::connect(
        process, &QProcess::finished, process,
        [process, method, then = std::move(then)](int code, QProcess::ExitStatus status) {
            // Deletion waits for the event loop, so the output can still be read below.
            process->deleteLater();
            if (status != QProcess::NormalExit || code != 0) {
                qCWarning(lcSession).noquote()
                    << "logind" << method
                    << "failed:" << QString::fromUtf8(process->readAllStandardError()).trimmed();
                return;
            }
            if (then)
                then(ReplyValue(process->readAllStandardOutput()));
        });
    // Without --print-reply dbus-send would not wait for the refusal. Polkit is never
    // asked to raise a password prompt: dbus-send does not allow interaction.
    process->setStandardInputFile(QProcess::nullDevice());
    process->start(QStringLiteral("dbus-send"),
                   QStringList{QStringLiteral("--system"), QStringLiteral("--print-reply"),
                               QStringLiteral("--reply-timeout=%1").arg(CallTimeoutMs),
                               QStringLiteral("--dest=") + Login1, path, interface + '.' + method} +
                       arguments);
    // One second longer than dbus-send's own limit, 6000 ms against 5000, so that dbus-send
    // normally reports the timeout itself and this ends only one that is stuck.
    deadline->start(CallTimeoutMs + 1000);
}

} // namespace

void TLogindSessionManager::ExitWindows(unsigned flags) {
    const QString nonInteractive = QStringLiteral("boolean:false");
    // The flags are compared as a whole: a value combined with a further flag matches no case and
    // is only logged.
    switch (flags) {
    case EWX_SHUTDOWN:
        StartLogindCall(FCalls, ManagerPath, ManagerInterface, QStringLiteral("PowerOff"),
                        {nonInteractive});
        break;
    case EWX_REBOOT:
        StartLogindCall(FCalls, ManagerPath, ManagerInterface, QStringLiteral("Reboot"),
                        {nonInteractive});
        break;
    case EWX_LOGOFF: {
        const auto terminate = [this](const QString& id) {
            StartLogindCall(FCalls, ManagerPath, ManagerInterface,
                            QStringLiteral("TerminateSession"), {QStringLiteral("string:") + id});
        };
        if (const QString id = qEnvironmentVariable("XDG_SESSION_ID"); !id.isEmpty()) {
            terminate(id);
            break;
        }
        // Without XDG_SESSION_ID (a program started outside the login session's environment)
        // the session is the one logind files this process under.
        StartLogindCall(
            FCalls, ManagerPath, ManagerInterface, QStringLiteral("GetSessionByPID"),
            {QStringLiteral("uint32:%1").arg(::getpid())}, [this, terminate](const QString& path) {
                // The reply is the session's object path, but TerminateSession takes an id, so the
                // Id property is read first: path, then for example c2, then TerminateSession with
                // string:c2.
                StartLogindCall(
                    FCalls, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                    QStringLiteral("Get"),
                    {QStringLiteral("string:") + SessionInterface, QStringLiteral("string:Id")},
                    terminate);
            });
        break;
    }
    default:
        qCWarning(lcSession) << "no way to exit the session with the flags" << flags;
        break;
    }
}
