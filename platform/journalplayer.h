// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "virtualkeycodes.h"

#include <cstdint>
#include <functional>
#include <string>

// One queued keyboard event, in the 20-byte layout of the Windows EVENTMSG record.
struct TEventMsg {
    std::uint32_t message;
    std::uint32_t paramL; // virtual key
    std::uint32_t paramH; // scan code, or the character itself for VK_PACKET
    std::uint32_t time;
    std::uint32_t hwnd;
};
static_assert(sizeof(TEventMsg) == 20);

constexpr std::uint32_t WM_KEYDOWN = 256;
constexpr std::uint32_t WM_KEYUP = 257;
constexpr std::uint32_t WM_SYSKEYDOWN = 260;
constexpr std::uint32_t WM_SYSKEYUP = 261;

constexpr int WH_JOURNALPLAYBACK = 1;
constexpr int HC_GETNEXT = 1;
constexpr int HC_SKIP = 2;

using THookProc = std::int32_t (*)(std::int32_t code, std::uint32_t wParam, TEventMsg* lParam);
using THookHandle = std::uintptr_t; // 0 is no hook

// The journal playback hook: once set, the player pulls events from the hook procedure
// (HC_GETNEXT, then HC_SKIP) and plays each, until the procedure removes the hook.
// A hook removed from outside the procedure ends the playback at once: what was not played is
// dropped and every key the player holds down is released.
class TJournalPlayer {
public:
    virtual ~TJournalPlayer() = default;

    virtual THookHandle SetWindowsHookEx(int idHook, THookProc procedure) = 0; // 0 on failure
    virtual bool UnhookWindowsHookEx(THookHandle hook) = 0;
    virtual std::int32_t CallNextHookEx(THookHandle hook, std::int32_t code, std::uint32_t wParam,
                                        TEventMsg* lParam) = 0;

    // Called when the player gives the hook up by itself because the keys cannot be sent (as
    // Windows posts WM_CANCELJOURNAL): the hook is gone and no key is left down.
    std::function<void(const std::string& reason)> OnCancelJournal;
};
