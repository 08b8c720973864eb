#include "typecommand.h"

#include "fakejournalplayer.h"
#include "keyplayback.h"
#include "typingbackend.h"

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

int RunTypeCommand(int& argc, char* argv[], const std::vector<std::string>& operands) {
    const bool dryRun = operands.size() == 2 && operands[0] == "--dry-run";
    if (!dryRun && operands.size() != 1)
        return -1;
    const std::string& keys = operands.back();

    QCoreApplication application(argc, argv);
    TTypingBackend typing(ChooseDesktopBackend().Backend, nullptr);
    TKeyboard& keyboard = typing.Keyboard();

    if (dryRun) {
        TFakeJournalPlayer recorder;
        SetPlaybackServices({&keyboard, &recorder, TickCount});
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
        TFakeJournalPlayer refusing;
        refusing.RefuseHooks = true;
        SetPlaybackServices({&keyboard, &refusing, TickCount});
        return PlayKeyString(keys);
    }

    SetPlaybackServices({&keyboard, player, TickCount});
    typing.OnIdle([] { QCoreApplication::quit(); });
    std::uint8_t result = PlayKeyString(keys);
    if (result == PlayStarted && !typing.IsIdle())
        application.exec();
    // The portal answers only once the string has been handed over.
    if (result == PlayStarted && typing.Refused())
        result = PlayHookNotSet;
    SetPlaybackServices({});
    return result;
}
