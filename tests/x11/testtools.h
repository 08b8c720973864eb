// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the X server tests share: running tools, waiting, and asking the running instance and
// the tray host how things stand.
#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QThread>

#include <memory>

inline const QString InstanceName = "org.quorvane.TfrmHotkeyEdit";
inline const QString EditorCaption = "Win Quorvane v1.3";

// Polls until done() or the time is up; keeps the event loop turning meanwhile, since QProcess
// learns of an ended child from it.
template <typename TDone> bool WaitFor(TDone done, int milliseconds = 10000) {
    QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    return true;
}

struct TRun {
    int Status = -1; // -1: crashed or did not end
    QString Output;
    QString Errors;
};

TRun RunTool(const QString& program, const QStringList& arguments, int timeoutMs = 15000,
             const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
bool Xdotool(const QStringList& arguments);

// The whole file, or empty when it cannot be read.
QByteArray ReadBytes(const QString& path);
bool WriteBytes(const QString& path, const QByteArray& bytes);

// A process the test started (a peer such as a mocked server), ended with the test.
class TPeer {
public:
    TPeer(const QString& program, const QStringList& arguments,
          const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
    ~TPeer();
    TPeer(const TPeer&) = delete;
    TPeer& operator=(const TPeer&) = delete;
    QProcess& Process() { return FProcess; }

private:
    QProcess FProcess;
};

// Whether the name has an owner on the session bus.
bool NameOwned(const QString& name);

// python3-dbusmock's notification server on the session bus, logging every call to log; null
// when it did not come up.
std::unique_ptr<TPeer> NotificationServer(const QString& log);
// The log once a notification has come (all of it), or empty when none came in time.
QByteArray Notified(const QString& log);

// The first visible window whose title matches the pattern, or empty.
QString VisibleWindow(const QString& titlePattern);
QString VisibleEditor();
// Every window whose title matches, with its map state: what a wait for one to show saw.
QString WindowStates(const QString& titlePattern);

// A copy of the program in folder, whose own definition file (beside it) holds the given TSV
// entry lines; the copy's path, or empty when it could not be made.
QString ProgramCopy(const QString& binary, const QString& folder, const QByteArray& entries);
// Ends a program a test started, if it still runs; true once its bus name is gone.
bool EndProgram(QProcess* program);

bool InstanceRunning();
// The name is taken early in the start, messages are answered only once the hot keys are
// registered: a message it must ignore tells that it is ready.
bool InstanceAnswers();

// A bus that lets every user connect, in folder (opened to every user), so another user's
// call reaches the program.
class TOpenBus {
public:
    explicit TOpenBus(const QString& folder);
    ~TOpenBus();
    TOpenBus(const TOpenBus&) = delete;
    TOpenBus& operator=(const TOpenBus&) = delete;

    QString Address;
    QProcessEnvironment Environment; // this process's, with the bus as the session bus

private:
    QProcess* FDaemon;
};

// gdbus's arguments for the message that shows the editor, its answer awaited.
QStringList ShowEditorCall();

// Runs a tool as user nobody (uid 65534), which needs root.
TRun RunAsNobody(const QString& program, const QStringList& arguments,
                 const QProcessEnvironment& environment);

// The tray host, trayer, that with-xserver --tray started.
struct TTrayHost {
    static QString Panel();
    // The window of a quorvane icon inside the panel, or empty while none is docked.
    static QString Icon();
    static bool IconDocked() { return !Icon().isEmpty(); }
};
