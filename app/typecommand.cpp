#include "typecommand.h"

#include "fakejournalplayer.h"
#include "fakekeyboard.h"
#include "journalplayerx11.h"
#include "keyboardx11.h"
#include "keyplayback.h"

#include <QCoreApplication>

#include <chrono>
#include <iostream>
#include <memory>

namespace {

std::uint32_t TickCount() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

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

} // namespace

int RunTypeCommand(int& argc, char* argv[], bool dryRun, const std::string& keys) {
    QCoreApplication application(argc, argv);
    std::string error;
    std::unique_ptr<TKeyboardX11> display = TKeyboardX11::Open(error);
    TFakeKeyboard usLayout;
    TKeyboard& keyboard = display ? static_cast<TKeyboard&>(*display) : usLayout;

    if (dryRun) {
        TFakeJournalPlayer recorder;
        SetPlaybackServices({&keyboard, &recorder, TickCount});
        const std::uint8_t result = PlayKeyString(keys);
        for (const TEventMsg& event : recorder.Play())
            std::cout << MessageName(event.message) << ' ' << event.paramL << '\n';
        std::cout << "result " << int{result} << '\n';
        return result;
    }
    if (!display) {
        // Nothing can be typed, but the string is still checked: a bad token gives its code.
        std::cerr << "quorvane: " << error << '\n';
        TFakeJournalPlayer refusing;
        refusing.RefuseHooks = true;
        SetPlaybackServices({&keyboard, &refusing, TickCount});
        return PlayKeyString(keys);
    }

    TJournalPlayerX11 player(*display);
    SetPlaybackServices({&keyboard, &player, TickCount});
    player.OnIdle = [] { QCoreApplication::quit(); };
    const std::uint8_t result = PlayKeyString(keys);
    if (result == PlayStarted && !player.IsIdle())
        application.exec();
    SetPlaybackServices({});
    return result;
}
