// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "desktopnotifications.h"
#include "journalplayer.h"
#include "keyboard.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Types a keystroke string into the focused window through a journal playback hook.

// The queued keyboard events; owns its records.
class TMessageList {
public:
    void Add(std::unique_ptr<TEventMsg> record);
    std::size_t Count() const { return FItems.size(); }
    // Throws std::out_of_range outside the list.
    const TEventMsg& Get(std::size_t index) const;

private:
    std::vector<std::unique_ptr<TEventMsg>> FItems;
};

struct TKeyDef {
    std::string_view Name; // upper case
    std::int32_t VirtualKey;
};

// The names that may stand in braces.
extern const std::array<TKeyDef, 40> TokenKeys;

class ESendKeyError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ESetHookError : public ESendKeyError {
public:
    using ESendKeyError::ESendKeyError;
};

class EInvalidToken : public ESendKeyError {
public:
    using ESendKeyError::ESendKeyError;
};

// Result codes of PlayKeyString.
constexpr std::uint8_t PlayStarted = 0;      // playing, or nothing to do
constexpr std::uint8_t PlayHookNotSet = 1;   // ESetHookError
constexpr std::uint8_t PlayInvalidToken = 2; // EInvalidToken
constexpr std::uint8_t PlayFailed = 3;       // anything else, a string without keys among them

// Longer strings are refused (PlayInvalidToken) rather than parsed on the main thread.
constexpr std::size_t MaxKeyStringBytes = 64 * 1024;

// The services playback runs on, installed once before the first call. Without a keyboard or
// a player every string gives PlayHookNotSet.
struct TPlaybackServices {
    TKeyboard* Keyboard = nullptr;
    TJournalPlayer* Player = nullptr;
    std::function<std::uint32_t()> GetTickCount; // milliseconds, wrapping
};
// Who learns that keys could not be sent (PlayHookNotSet, or a started playback that the player
// cancelled); stderr always does.
struct TPlaybackReports {
    std::function<void(const std::string& reason)> OnCancelled;
    TDesktopNotifications* Notifications = nullptr;
};
// Ends a running playback first.
void SetPlaybackServices(const TPlaybackServices& services, TPlaybackReports reports = {});

// Parses the whole UTF-8 string, then starts playing it and returns without waiting.
std::uint8_t PlayKeyString(const std::string& keys);

// The hook procedure the journal player calls.
std::int32_t Playback(std::int32_t code, std::uint32_t wParam, TEventMsg* lParam);

// Ends a running playback at once; the player releases every key it holds down.
void StopPlayback();
