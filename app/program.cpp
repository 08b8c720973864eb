// SPDX-License-Identifier: GPL-3.0-or-later
#include "program.h"

#include "atomicfilestore.h"
#include "busaccess.h"
#include "dbusinstanceservice.h"
#include "desktopbackend.h"
#include "freedesktopnotifications.h"
#include "freedesktoptrash.h"
#include "frmhotkeyedit.h"
#include "frmhotkeyerror.h"
#include "iniprofilefile.h"
#include "keyplayback.h"
#include "loggingtrayservice.h"
#include "logindsessionmanager.h"
#include "processlauncher.h"
#include "programpaths.h"
#include "programresources.h"
#include "programtranslation.h"
#include "qtmessagewindows.h"
#include "qtsystemtray.h"
#include "timerpool.h"
#include "trayprogram.h"
#include "typingbackend.h"
#include "xbelrecentdocuments.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QIcon>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <iostream>
#include <memory>
#include <unistd.h>

namespace {

constexpr char ProbeConnection[] = "quorvane-probe";
constexpr char DesktopEntry[] = "org.quorvane.Quorvane";

// SIGTERM, SIGINT and SIGHUP become a byte on a pipe, so the program answers them from its
// event loop: the first two end it, SIGHUP reads its files again, as daemons do.
class TProgramSignals {
public:
    TProgramSignals() {
        if (pipe2(FPipe, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        WriteEnd = FPipe[1];
        struct sigaction action {};
        action.sa_handler = &TProgramSignals::Handler;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &action, nullptr);
        sigaction(SIGINT, &action, nullptr);
        sigaction(SIGHUP, &action, nullptr);
        FNotifier = std::make_unique<QSocketNotifier>(FPipe[0], QSocketNotifier::Read);
    }
    ~TProgramSignals() {
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGHUP, SIG_DFL);
        FNotifier.reset();
        WriteEnd = -1;
        if (FPipe[0] >= 0) {
            close(FPipe[0]);
            close(FPipe[1]);
        }
    }
    TProgramSignals(const TProgramSignals&) = delete;
    TProgramSignals& operator=(const TProgramSignals&) = delete;

    template <typename TTerminate, typename TReload>
    void OnSignals(QObject* context, TTerminate terminate, TReload reload) {
        if (!FNotifier)
            return;
        QObject::connect(FNotifier.get(), &QSocketNotifier::activated, context,
                         [this, terminate = std::move(terminate), reload = std::move(reload)] {
                             char drained[16];
                             bool ending = false;
                             bool reloading = false;
                             ssize_t count;
                             while ((count = read(FPipe[0], drained, sizeof drained)) > 0)
                                 for (ssize_t i = 0; i < count; ++i)
                                     (drained[i] == SIGHUP ? reloading : ending) = true;
                             if (reloading && !ending)
                                 reload();
                             if (ending)
                                 terminate();
                         });
    }

private:
    static void Handler(int signal) {
        const int saved = errno;
        const char byte = static_cast<char>(signal);
        [[maybe_unused]] const auto written = write(WriteEnd, &byte, 1);
        errno = saved;
    }

    static inline volatile std::sig_atomic_t WriteEnd = -1;
    int FPipe[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> FNotifier;
};

void SayRunningAlone(const QString& why) {
    std::cerr << "quorvane: "
              << QCoreApplication::translate(
                     "quorvane",
                     "no session bus (%1): single instance and the private messages are off")
                     .arg(why)
                     .toStdString()
              << '\n';
}

// QUORVANE_TRAY_LOG=FILE: every call to the tray is appended to FILE, for debugging the icon.
std::unique_ptr<TLoggingTrayService> OpenTrayLog(TTrayService& tray) {
    const char* fileName = std::getenv("QUORVANE_TRAY_LOG");
    if (!fileName || !*fileName)
        return nullptr;
    std::string error;
    auto log = TLoggingTrayService::Open(fileName, tray, error);
    if (!log) {
        std::cerr << "quorvane: no tray log: " << error << '\n';
        return nullptr;
    }
    log->NamePicture("TRAYICON", ProgramResources::Bytes(ProgramResources::TrayIcon));
    log->NamePicture("MAINICON", ProgramResources::Bytes(ProgramResources::MainIcon));
    return log;
}

void NameAnimationFrames(TLoggingTrayService& log, TAnimatedTrayIcon& trayIcon) {
    const TAnimatedIcons& animation = trayIcon.Animation();
    for (int frame = 0; frame < animation.Count(); ++frame)
        log.NamePicture("frame" + std::to_string(frame), animation.Frames(frame).Bytes());
}

// Asks the running instance, if any, to show its editor. True when one answered.
bool HandedToRunningInstance(QDBusConnection bus) {
    const auto reply = SendInstanceMessage(bus, WM_SHOWEDITOR, WM_SHOWEDITOR, 0);
    return reply.Status == TInstanceReply::TStatus::Answered;
}

// Qt starts on the backend's platform; programs the user starts later choose their own.
std::unique_ptr<QApplication> StartApplication(int& argc, char* argv[],
                                               const std::string& platform) {
    if (platform.empty())
        return std::make_unique<QApplication>(argc, argv);
    qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(platform));
    auto application = std::make_unique<QApplication>(argc, argv);
    qunsetenv("QT_QPA_PLATFORM");
    return application;
}

// Returns the exit status of the tray program.
int RunTrayProgram(QApplication& application, bool busAvailable, TDesktopBackend backend) {
    // From the start, so a signal before the window exists still ends the program cleanly.
    TProgramSignals programSignals;
    TDBusInstanceService instance(QDBusConnection::sessionBus());
    if (busAvailable) {
        QString error;
        switch (instance.Claim(error)) {
        case TInstanceClaim::Owner:
            break;
        case TInstanceClaim::Taken:
            // Started at the same moment as another: that one runs.
            HandedToRunningInstance(QDBusConnection::sessionBus());
            return 0;
        case TInstanceClaim::NoBus:
            SayRunningAlone(error);
            busAvailable = false;
            break;
        }
    }

    TTimerPool timerPool;
    TimerPool = &timerPool;

    TQtMessageWindows windows;
    TQtSystemTray qtTray(windows);
    const std::unique_ptr<TLoggingTrayService> trayLog = OpenTrayLog(qtTray);
    TTrayService& tray = trayLog ? static_cast<TTrayService&>(*trayLog) : qtTray;
    // For everything the user must be told without being asked; the tray's balloon stands in
    // where the desktop has no notification server.
    TFreedesktopNotifications notifications(
        QDBusConnection::sessionBus(),
        [&qtTray](const std::string& summary, const std::string& body) {
            qtTray.ShowBalloon(summary, body);
        });
    const std::unique_ptr<THotKeyService> hotKeys =
        MakeHotKeyService(backend, windows, &notifications);
    TAtomicFileStore store;
    const auto dataHome =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString();
    TProcessLauncher launcher;
    TLogindSessionManager session;
    TFreedesktopTrash trash(dataHome);
    TXbelRecentDocuments recent(dataHome + "/recently-used.xbel", store);
    TIniProfileFile profile(store);

    TTypingBackend typing(backend, &notifications);
    TKeyboard& keyboard = typing.Keyboard();
    // Also without a player: a typing request is then refused, and the user is told why.
    SetPlaybackServices({&keyboard, typing.Player(), MonotonicMilliseconds},
                        {nullptr, &notifications});
    if (!typing.Player())
        std::cerr << "quorvane: "
                  << CommandLineText(
                         QT_TRANSLATE_NOOP("quorvane", "%1; keystrokes cannot be typed"),
                         {QString::fromStdString(typing.Error())})
                  << '\n';

    const std::string basePath = ProgramBasePath();
    if (basePath.empty()) {
        std::cerr << "quorvane: " << NoHomeFolderMessage << '\n';
        return 1;
    }
    TTrayProgram program({windows, *hotKeys, tray, keyboard,
                          TCommandServices{launcher, session, trash, recent, profile},
                          [](const std::string& keys) { return PlayKeyString(keys); }, basePath,
                          store, &notifications},
                         [](TTrayProgram& owner) {
                             auto editor = std::make_unique<TfrmHotkeyEdit>(owner);
                             // Owned by the editor: it opens over it and goes with it.
                             editor->SetConflictDialog(
                                 new TfrmHotkeyError(owner.Execution(), editor.get()));
                             return editor;
                         });
    if (trayLog)
        NameAnimationFrames(*trayLog, program.TrayIcon());
    QObject::connect(&program, &TTrayProgram::Ending, &application, &QCoreApplication::quit);

    programSignals.OnSignals(
        &program, [&program] { program.Terminate(); }, [&program] { program.ReloadFiles(); });
    if (backend == TDesktopBackend::Portal)
        WatchForTrayHost(&program, &notifications);
    // Only with an XSMP session manager (SESSION_MANAGER) does Qt ask this.
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &program,
                     [&program](QSessionManager& manager) {
                         if (!program.CommitSession(manager.allowsInteraction()))
                             manager.cancel();
                         manager.release();
                     });

    instance.ServeActivate([&program](int index) { return program.ActivateCommand(index); });
    if (busAvailable) {
        QString error;
        if (!instance.Serve([&program](TMessage& message) { program.WindowProcedure(message); },
                            OnlyThisUserReachesBus(SessionBusAddress()), error))
            std::cerr << "quorvane: "
                      << CommandLineText(
                             QT_TRANSLATE_NOOP("quorvane", "private messages are off: %1"), {error})
                      << '\n';
    }

    const int status = application.exec();
    SetPlaybackServices({});
    return status;
}

// Qt 6.4 registers its D-Bus types on first use, from whichever thread comes first; when the
// bus thread and this one race, replies meet type ids not yet registered ("Trying to construct
// an instance of an invalid type" on stderr, now and then). Registered here, before any bus
// thread exists.
void RegisterBusTypes() {
    QDBusMetaType::typeToSignature(QMetaType::fromType<QDBusVariant>());
}

} // namespace

int RunProgram(int& argc, char* argv[]) {
    RegisterBusTypes();
    bool busAvailable = false;
    {
        // The first question needs no display: a second start must make no window at all.
        QCoreApplication probe(argc, argv);
        InstallProgramTranslation(probe);
        {
            auto bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, ProbeConnection);
            busAvailable = bus.isConnected();
            if (!busAvailable)
                SayRunningAlone(bus.lastError().message());
            else if (HandedToRunningInstance(bus))
                return 0;
        }
        QDBusConnection::disconnectFromBus(ProbeConnection);
    }

    const TBackendChoice backend = ChooseDesktopBackend();
    if (!backend.Error.empty()) {
        std::cerr << "quorvane: " << backend.Error << '\n';
        return 1;
    }
    const auto application = StartApplication(argc, argv, backend.QtPlatform);
    InstallProgramTranslation(*application);
    // The Wayland app id and the window class (X11 takes it from the application name) name the
    // desktop entry, which gives the program its name and icon in docks and task switchers.
    QGuiApplication::setDesktopFileName(DesktopEntry);
    QCoreApplication::setApplicationName(DesktopEntry);
    QGuiApplication::setWindowIcon(QIcon(ProgramResources::MainIconPng));
    // Only Exit ends the program; closing the about box with the editor hidden must not.
    QApplication::setQuitOnLastWindowClosed(false);
    return RunTrayProgram(*application, busAvailable, backend.Backend);
}

int RunInstanceCommand(int& argc, char* argv[], const TInstanceRequest& request) {
    using TKind = TInstanceRequest::TKind;
    const bool activate = request.Kind == TKind::Activate;
    const bool playKeys = request.Kind == TKind::PlayKeys;
    const std::uint32_t msg = playKeys ? WM_PLAYKEYS : WM_SHOWEDITOR;
    const std::uint32_t wParam = playKeys ? WM_PLAYKEYS : WM_SHOWEDITOR;
    const std::int32_t lParam = request.Kind == TKind::ShowEditor ? 0 : request.Index;

    RegisterBusTypes();
    QCoreApplication application(argc, argv);
    InstallProgramTranslation(application);
    const auto reply =
        activate ? ActivateInstanceCommand(QDBusConnection::sessionBus(), lParam)
                 : SendInstanceMessage(QDBusConnection::sessionBus(), msg, wParam, lParam);
    switch (reply.Status) {
    case TInstanceReply::TStatus::Answered:
        if (reply.Result == 0)
            return 0;
        if (activate)
            std::cerr << "quorvane: "
                      << QCoreApplication::translate(
                             "quorvane", "%1 is not a command index of the running instance")
                             .arg(lParam)
                             .toStdString()
                      << '\n';
        else
            std::cerr << "quorvane: "
                      << CommandLineText(QT_TRANSLATE_NOOP(
                             "quorvane", "the running instance ignored the request"))
                      << '\n';
        return 1;
    case TInstanceReply::TStatus::NoInstance:
        std::cerr << "quorvane: "
                  << CommandLineText(QT_TRANSLATE_NOOP("quorvane", "Quorvane is not running"))
                  << '\n';
        return 2;
    case TInstanceReply::TStatus::Failed:
        break;
    }
    std::cerr << "quorvane: "
              << QCoreApplication::translate("quorvane", "cannot reach a running instance: %1")
                     .arg(reply.Error)
                     .toStdString()
              << '\n';
    return 2;
}
