// SPDX-License-Identifier: GPL-3.0-or-later
#include "testtools.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

// Starts external tools and services for X11 tests and turns what they print, or what the session
// bus reports, into plain values. Short commands go through RunTool, which blocks until they end;
// longer-lived processes belong to TPeer or TOpenBus, whose destructors end them. Whatever takes
// time to appear, such as a bus name, a log entry or a socket, is polled with WaitFor. Failure is
// reported as a Status of -1, false, null or an empty value, so callers have to check the result
// before they use it.
TRun RunTool(const QString& program, const QStringList& arguments, int timeoutMs,
             const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // This wait doesn't turn the event loop, so a tool that needs an answer from this very process
    // would stall until the timeout. It also returns false for a program that could not be
    // started, which therefore ends with Status -1 too.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

bool Xdotool(const QStringList& arguments) {
    return RunTool("xdotool", arguments).Status == 0;
}

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // Opening for writing empties an existing file first. Empty bytes still succeed: 0 written
    // equals size 0.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

TPeer::TPeer(const QString& program, const QStringList& arguments,
             const QProcessEnvironment& environment) {
    FProcess.setProcessEnvironment(environment);
    // The peer's errors appear in the test's own output, while its standard output stays readable
    // through Process().
    FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    FProcess.start(program, arguments);
    // Started doesn't mean ready to serve: NotificationServer still has to wait for the bus name.
    FProcess.waitForStarted();
}

TPeer::~TPeer() {
    FProcess.terminate();
    if (!FProcess.waitForFinished(5000))
        FProcess.kill();
    FProcess.waitForFinished();
}

bool NameOwned(const QString& name) {
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(name).value();
}

std::unique_ptr<TPeer> NotificationServer(const QString& log) {
    auto server =
        std::make_unique<TPeer>("/usr/bin/python3", QStringList{"-m", "dbusmock", "--template",
                                                                "notification_daemon", "-l", log});
    // Returning null destroys the peer, which ends the process as well.
    if (!WaitFor([] { return NameOwned("org.freedesktop.Notifications"); }))
        return nullptr;
    return server;
}

QByteArray Notified(const QString& log) {
    // ReadBytes gives empty for a log that doesn't exist yet, so polling may begin before the
    // first write.
    return WaitFor([&] { return ReadBytes(log).contains("Notify"); }) ? ReadBytes(log)
                                                                      : QByteArray();
}

QString VisibleWindow(const QString& titlePattern) {
    // One id comes per line: "123\n456\n" gives "123", and no match gives an empty string.
    return RunTool("xdotool", {"search", "--onlyvisible", "--name", titlePattern})
        .Output.section('\n', 0, 0)
        .trimmed();
}

QString VisibleEditor() {
    return VisibleWindow(EditorCaption);
}

QString WindowStates(const QString& titlePattern) {
    QStringList states;
    const QString ids = RunTool("xdotool", {"search", "--name", titlePattern}).Output;
    for (const QString& id : ids.split('\n', Qt::SkipEmptyParts)) {
        const QString info = RunTool("xwininfo", {"-id", id}).Output;
        const auto state = QRegularExpression("Map State: (\\w+)").match(info);
        // A window can close between the search and this query, so the result may read "123
        // IsViewable, 456 gone".
        states << id + " " + (state.hasMatch() ? state.captured(1) : QStringLiteral("gone"));
    }
    return states.isEmpty() ? QStringLiteral("no such window") : states.join(", ");
}

QString ProgramCopy(const QString& binary, const QString& folder, const QByteArray& entries) {
    const QString copy = folder + "/quorvane";
    QFile tsv(folder + "/hotkeys.tsv");
    // QFile::copy refuses to overwrite, so a second call with the same folder returns empty.
    if (!QFile::copy(binary, copy) || !tsv.open(QIODevice::WriteOnly))
        return {};
    tsv.write("Description\tAction\tTarget\tHotkey\tActive\n" + entries);
    // Closing flushes the entries to disk before the copy reads them.
    tsv.close();
    return RunTool(copy, {"--import", tsv.fileName()}).Status == 0 ? copy : QString();
}

bool EndProgram(QProcess* program) {
    // Null or an already ended process is accepted; the wait for the bus name below still applies.
    if (program && program->state() != QProcess::NotRunning) {
        program->terminate();
        if (!program->waitForFinished(10000))
            program->kill();
        program->waitForFinished();
    }
    // The next test starts its own instance.
    return WaitFor([] { return !InstanceRunning(); });
}

bool InstanceRunning() {
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(InstanceName).value();
}

bool InstanceAnswers() {
    auto call = QDBusMessage::createMethodCall(InstanceName, "/TfrmHotkeyEdit", InstanceName,
                                               "SendMessage");
    // The types are part of the D-Bus signature: two unsigned integers, then a signed one.
    call << 0u << 0u << 0;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 2000);
    // An error or a timeout isn't a ReplyMessage, and a reply without arguments reads as 0, so
    // neither passes for -1.
    return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toInt() == -1;
}

TOpenBus::TOpenBus(const QString& folder) : FDaemon(new QProcess) {
    // Other users need the execute bit on the folder to reach the socket inside it.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                      QFile::ExeOther | QFile::ReadOther);
    QFile config(folder + "/bus.conf");
    config.open(QIODevice::WriteOnly);
    config.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                 "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/"
                 "busconfig.dtd\">\n<busconfig><type>session</type><listen>unix:path=" +
                 folder.toUtf8() +
                 "/bus</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                 "<allow user=\"*\"/><allow send_destination=\"*\"/><allow receive_sender=\"*\"/>"
                 "<allow own=\"*\"/>"
                 "</policy></busconfig>\n");
    config.close();
    // Without forking, the daemon stays the direct child that the destructor terminates.
    FDaemon->start("dbus-daemon", {"--nofork", "--config-file=" + config.fileName()});
    Address = "unix:path=" + folder + "/bus";
    Environment = QProcessEnvironment::systemEnvironment();
    // Only processes given this Environment use the new bus; this process's own variables stay
    // unchanged.
    Environment.insert("DBUS_SESSION_BUS_ADDRESS", Address);
    // Clients can't connect before the daemon has created its socket.
    WaitFor([&] { return QFile::exists(folder + "/bus"); });
}

TOpenBus::~TOpenBus() {
    FDaemon->terminate();
    FDaemon->waitForFinished();
    delete FDaemon;
}

QStringList ShowEditorCall() {
    return {"call",
            "--session",
            "--dest",
            InstanceName,
            "--object-path",
            "/TfrmHotkeyEdit",
            "--method",
            InstanceName + ".SendMessage",
            "3025",
            "3025",
            "0"};
}

TRun RunAsNobody(const QString& program, const QStringList& arguments,
                 const QProcessEnvironment& environment) {
    // Root's supplementary groups would otherwise remain with the new user. The program follows
    // setpriv's options, so its own arguments are not taken for setpriv's.
    return RunTool("setpriv",
                   QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", program} +
                       arguments,
                   15000, environment);
}

QString TTrayHost::Panel() {
    return RunTool("xdotool", {"search", "--classname", "^panel$"}).Output.section('\n', 0, 0);
}

QString TTrayHost::Icon() {
    const QString panel = Panel();
    if (panel.isEmpty())
        return {};
    // Matching stays within one line of the tree, so the captured id belongs to the window whose
    // class is named there. Without a match, captured(1) is empty.
    static const QRegularExpression docked(R"((0x[0-9a-f]+) [^\n]*\("quorvane" )");
    return docked.match(RunTool("xwininfo", {"-tree", "-id", panel}).Output).captured(1);
}
