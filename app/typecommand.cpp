// SPDX-License-Identifier: GPL-3.0-or-later
#include "typecommand.h"

#include "keyplayback.h"
#include "recordingjournalplayer.h"
#include "timerpool.h"
#include "typingbackend.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <iostream>
#include <memory>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

const char* MessageName(std::uint32_t message) {
    switch (message) {
    case WM_KEYDOWN:
        return "WM_KEYDOWN";
    case WM_KEYUP:
        return "WM_KEYUP";
    case WM_SYSKEYDOWN:
        return "WM_SYSKEYDOWN";
    case WM_SYSKEYUP:
        return "WM_SYSKEYUP";
    default:
        return "?";
    }
}

// SIGTERM and SIGINT, held back from the start and read from the event loop, so that typing cut
// short still releases its keys and gives its keycodes back before the process ends.
class TTypingInterruption {
public:
    TTypingInterruption() {
        sigemptyset(&FSignals);
        sigaddset(&FSignals, SIGTERM);
        sigaddset(&FSignals, SIGINT);
        sigprocmask(SIG_BLOCK, &FSignals, nullptr);
        FDescriptor = signalfd(-1, &FSignals, SFD_CLOEXEC | SFD_NONBLOCK);
        if (FDescriptor < 0) {
            sigprocmask(SIG_UNBLOCK, &FSignals, nullptr);
            return;
        }
        FNotifier = std::make_unique<QSocketNotifier>(FDescriptor, QSocketNotifier::Read);
        QObject::connect(FNotifier.get(), &QSocketNotifier::activated, [this] {
            signalfd_siginfo info{};
            if (read(FDescriptor, &info, sizeof info) == sizeof info)
                FReceived = static_cast<int>(info.ssi_signo);
            QCoreApplication::quit();
        });
    }
    ~TTypingInterruption() {
        FNotifier.reset();
        if (FDescriptor >= 0)
            close(FDescriptor);
        sigprocmask(SIG_UNBLOCK, &FSignals, nullptr);
    }
    TTypingInterruption(const TTypingInterruption&) = delete;
    TTypingInterruption& operator=(const TTypingInterruption&) = delete;

    // Ends the process by the signal received, if one was, as it would have without the wait.
    void EndAsReceived() {
        if (FReceived == 0)
            return;
        std::signal(FReceived, SIG_DFL);
        sigprocmask(SIG_UNBLOCK, &FSignals, nullptr);
        raise(FReceived);
    }

private:
    sigset_t FSignals{};
    int FDescriptor = -1;
    int FReceived = 0;
    std::unique_ptr<QSocketNotifier> FNotifier;
};

} // namespace

int RunTypeCommand(int& argc, char* argv[], bool dryRun, const std::string& keys) {
    QCoreApplication application(argc, argv);
    TTypingBackend typing(ChooseDesktopBackend().Backend, nullptr);
    TKeyboard& keyboard = typing.Keyboard();

    if (dryRun) {
        TRecordingJournalPlayer recorder;
        SetPlaybackServices({&keyboard, &recorder, MonotonicMilliseconds});
        const std::uint8_t result = PlayKeyString(keys);
        for (const TEventMsg& event : recorder.Play())
            std::cout << MessageName(event.message) << ' ' << event.paramL << '\n';
        std::cout << "result " << int{result} << '\n';
        return result;
    }
    TJournalPlayer* player = typing.Player();
    if (!player) {
        // Nothing can be typed, but the string is still checked: a bad token gives its code.
        std::cerr << "quorvane: " << typing.Error() << '\n';
        TRecordingJournalPlayer refusing;
        refusing.RefuseHooks = true;
        SetPlaybackServices({&keyboard, &refusing, MonotonicMilliseconds});
        return PlayKeyString(keys);
    }

    TTypingInterruption interruption;
    bool cancelled = false;
    SetPlaybackServices({&keyboard, player, MonotonicMilliseconds},
                        {[&cancelled](const std::string&) { cancelled = true; }, nullptr});
    typing.OnIdle([] { QCoreApplication::quit(); });
    std::uint8_t result = PlayKeyString(keys);
    if (result == PlayStarted && !typing.IsIdle())
        application.exec();
    // The portal answers only once the string has been handed over.
    if (result == PlayStarted && typing.Refused())
        result = PlayHookNotSet;
    SetPlaybackServices({}); // ends what a signal cut short
    interruption.EndAsReceived();
    return cancelled ? PlayHookNotSet : result;
}
