// SPDX-License-Identifier: GPL-3.0-or-later
// Any text as a keystroke string, parsed and played to its end on the fake US keyboard.
#include "fakekeyboard.h"
#include "keyplayback.h"
#include "recordingjournalplayer.h"

#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

TFakeKeyboard Keyboard;
TRecordingJournalPlayer Player;
std::uint32_t Ticks = 0;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Playback warns about every character the layout lacks.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    SetPlaybackServices({&Keyboard, &Player, [] { return Ticks += 7; }});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string keys(reinterpret_cast<const char*>(data), size);
    const std::uint8_t result = PlayKeyString(keys);
    if (result > PlayFailed)
        std::abort();
    if (result != PlayStarted && Player.IsHooked())
        std::abort();
    // Each byte gives a handful of events at most: a longer playback never ends.
    const std::size_t limit = 64 * size + 64;
    const auto events = Player.Play(limit);
    if (Player.IsHooked())
        std::abort();
    for (const TEventMsg& event : events)
        if (event.message != WM_KEYDOWN && event.message != WM_KEYUP &&
            event.message != WM_SYSKEYDOWN && event.message != WM_SYSKEYUP)
            std::abort();
    Player.NextCalls.clear();
    return 0;
}
