// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "journalplayer.h"

#include <string>
#include <vector>

// Records the hook calls and plays by walking the hook procedure on request, sending nothing:
// what --dry-run shows, and with RefuseHooks a desktop where nothing can be typed.
class TRecordingJournalPlayer : public TJournalPlayer {
public:
    THookHandle SetWindowsHookEx(int idHook, THookProc procedure) override;
    bool UnhookWindowsHookEx(THookHandle hook) override;
    std::int32_t CallNextHookEx(THookHandle hook, std::int32_t code, std::uint32_t wParam,
                                TEventMsg* lParam) override;

    bool IsHooked() const { return Procedure != nullptr; }
    // Pulls events as the real player does (HC_GETNEXT, then HC_SKIP) until the procedure
    // unhooks, or at most limit events; returns what it pulled.
    std::vector<TEventMsg> Play(std::size_t limit = SIZE_MAX);
    // Gives the hook up, as the real player does when the keys cannot be sent.
    void Cancel(const std::string& reason);

    bool RefuseHooks = false;
    int HooksSet = 0;
    int Unhooks = 0;
    int HookKind = 0;
    THookProc Procedure = nullptr;
    THookHandle Handle = 0;
    struct TNextCall {
        THookHandle Hook;
        std::int32_t Code;
        std::uint32_t WParam;
        TEventMsg* LParam;
    };
    std::vector<TNextCall> NextCalls;
    std::int32_t NextResult = 0;
};
