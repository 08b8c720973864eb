#include "program.h"

#include "atomicfilestore.h"
#include "decimaltext.h"
#include "fakekeyboard.h"
#include "freedesktoptrash.h"
#include "frmabout.h"
#include "frmhotkeyedit.h"
#include "frmhotkeyerror.h"
#include "iniprofilefile.h"
#include "instanceservice.h"
#include "journalplayerx11.h"
#include "keyboardx11.h"
#include "keyplayback.h"
#include "loggingtrayservice.h"
#include "logindsessionmanager.h"
#include "processlauncher.h"
#include "programpaths.h"
#include "programresources.h"
#include "qtmessagewindows.h"
#include "qtsystemtray.h"
#include "timerpool.h"
#include "x11hotkeyservice.h"
#include "xbelrecentdocuments.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <iostream>
#include <memory>
#include <optional>
#include <unistd.h>

namespace {

constexpr std::uint32_t ShowEditorKey = 3025;
constexpr std::uint32_t PlayKeysKey = 3026;
constexpr char ProbeConnection[] = "quorvane-probe";

// SIGTERM and SIGINT become a read on a pipe, so the program ends from its event loop.
class TTerminationSignals {
public:
    TTerminationSignals() {
        if (pipe2(FPipe, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        WriteEnd = FPipe[1];
        struct sigaction action {};
        action.sa_handler = &TTerminationSignals::Handler;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &action, nullptr);
        sigaction(SIGINT, &action, nullptr);
        FNotifier = std::make_unique<QSocketNotifier>(FPipe[0], QSocketNotifier::Read);
    }
    ~TTerminationSignals() {
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGINT, SIG_DFL);
        FNotifier.reset();
        WriteEnd = -1;
        if (FPipe[0] >= 0) {
            close(FPipe[0]);
            close(FPipe[1]);
        }
    }
    TTerminationSignals(const TTerminationSignals&) = delete;
    TTerminationSignals& operator=(const TTerminationSignals&) = delete;

    template <typename TSlot> void OnSignal(QObject* context, TSlot slot) {
        if (!FNotifier)
            return;
        QObject::connect(FNotifier.get(), &QSocketNotifier::activated, context,
                         [this, slot = std::move(slot)] {
                             char drained[16];
                             while (read(FPipe[0], drained, sizeof drained) > 0) {
                             }
                             slot();
                         });
    }

private:
    static void Handler(int) {
        const int saved = errno;
        const char byte = 1;
        [[maybe_unused]] const auto written = write(WriteEnd, &byte, 1);
        errno = saved;
    }

    static inline volatile std::sig_atomic_t WriteEnd = -1;
    int FPipe[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> FNotifier;
};

std::uint32_t TickCount() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void SayRunningAlone(const QString& why) {
    std::cerr << "quorvane: no session bus (" << why.toStdString()
              << "): single instance and the private messages are off\n";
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
    const auto reply = SendInstanceMessage(bus, WM_SHOWEDITOR, ShowEditorKey, 0);
    return reply.Status == TInstanceReply::TStatus::Answered;
}

// Returns the exit status of the tray program.
int RunTrayProgram(QApplication& application, bool busAvailable) {
    // From the start, so a signal before the window exists still ends the program cleanly.
    TTerminationSignals termination;
    TInstanceService instance(QDBusConnection::sessionBus());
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
    TX11HotKeyService hotKeys(windows);
    TQtSystemTray qtTray(windows);
    const std::unique_ptr<TLoggingTrayService> trayLog = OpenTrayLog(qtTray);
    TTrayService& tray = trayLog ? static_cast<TTrayService&>(*trayLog) : qtTray;
    TAtomicFileStore store;
    const auto dataHome =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString();
    TProcessLauncher launcher;
    TLogindSessionManager session;
    TFreedesktopTrash trash(dataHome);
    TXbelRecentDocuments recent(dataHome + "/recently-used.xbel", store);
    TIniProfileFile profile(store);

    std::string keyboardError;
    std::unique_ptr<TKeyboardX11> display = TKeyboardX11::Open(keyboardError);
    TFakeKeyboard usLayout;
    TKeyboard& keyboard = display ? static_cast<TKeyboard&>(*display) : usLayout;
    std::optional<TJournalPlayerX11> player;
    if (display) {
        player.emplace(*display);
        SetPlaybackServices({&keyboard, &*player, TickCount});
    } else {
        std::cerr << "quorvane: " << keyboardError << "; keystrokes cannot be typed\n";
    }

    const std::string basePath = ProgramBasePath();
    if (basePath.empty()) {
        std::cerr << "quorvane: " << NoHomeFolderMessage << '\n';
        return 1;
    }
    TfrmHotkeyEdit form({windows, hotKeys, tray, keyboard,
                         TCommandServices{launcher, session, trash, recent, profile},
                         [](const std::string& keys) { return PlayKeyString(keys); }, basePath,
                         store});
    TfrmAbout about(launcher);
    form.SetAboutBox(&about);
    TfrmHotkeyError hotkeyError(form.Execution());
    form.SetConflictDialog(&hotkeyError);
    if (trayLog)
        NameAnimationFrames(*trayLog, form.TrayIcon());
    QObject::connect(&form, &TfrmHotkeyEdit::Ending, &application, &QCoreApplication::quit);

    termination.OnSignal(&form, [&form] { form.Terminate(); });

    if (busAvailable) {
        QString error;
        if (!instance.Serve([&form](TMessage& message) { form.WindowProcedure(message); }, error))
            std::cerr << "quorvane: private messages are off: " << error.toStdString() << '\n';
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

    QApplication application(argc, argv);
    // Only Exit ends the program; closing the about box with the editor hidden must not.
    QApplication::setQuitOnLastWindowClosed(false);
    return RunTrayProgram(application, busAvailable);
}

int RunInstanceCommand(int& argc, char* argv[], const std::vector<std::string>& args) {
    std::uint32_t msg = 0;
    std::uint32_t wParam = 0;
    std::int32_t lParam = 0;
    const std::optional<int> playIndex =
        args.size() == 2 && args[0] == "--play-keys" ? ParseDecimal(args[1]) : std::nullopt;
    if (args.size() == 1 && args[0] == "--show-editor") {
        msg = WM_SHOWEDITOR;
        wParam = ShowEditorKey;
    } else if (playIndex) {
        msg = WM_PLAYKEYS;
        wParam = PlayKeysKey;
        lParam = *playIndex;
    } else {
        return -1;
    }

    RegisterBusTypes();
    QCoreApplication application(argc, argv);
    const auto reply = SendInstanceMessage(QDBusConnection::sessionBus(), msg, wParam, lParam);
    switch (reply.Status) {
    case TInstanceReply::TStatus::Answered:
        if (reply.Result == 0)
            return 0;
        std::cerr << "quorvane: the running instance ignored the request\n";
        return 1;
    case TInstanceReply::TStatus::NoInstance:
        std::cerr << "quorvane: Quorvane is not running\n";
        return 2;
    case TInstanceReply::TStatus::Failed:
        break;
    }
    std::cerr << "quorvane: cannot reach a running instance: " << reply.Error.toStdString() << '\n';
    return 2;
}
