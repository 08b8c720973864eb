// SPDX-License-Identifier: GPL-3.0-or-later
#include "recordingjournalplayer.h"

// Holds at most one hook procedure and calls it directly in place of a desktop. Setting a hook
// while one is held fails with 0, and Play drives the procedure until it unhooks. Handles count up
// from 0x1001, so one from an earlier hook does not release a later one.
THookHandle TRecordingJournalPlayer::SetWindowsHookEx(int idHook, THookProc procedure) {
    if (RefuseHooks || Procedure != nullptr)
        return 0;
    ++HooksSet;
    HookKind = idHook;
    Procedure = procedure;
    Handle = 0x1000 + static_cast<THookHandle>(HooksSet);
    return Handle;
}

bool TRecordingJournalPlayer::UnhookWindowsHookEx(THookHandle hook) {
    if (Procedure == nullptr || hook != Handle)
        return false;
    ++Unhooks;
    Procedure = nullptr;
    return true;
}

std::int32_t TRecordingJournalPlayer::CallNextHookEx(THookHandle hook, std::int32_t code,
                                                     std::uint32_t wParam, TEventMsg* lParam) {
    NextCalls.push_back({hook, code, wParam, lParam});
    return NextResult;
}

std::vector<TEventMsg> TRecordingJournalPlayer::Play(std::size_t limit) {
    std::vector<TEventMsg> played;
    // Checked anew each round, because the procedure ends playback by unhooking from within its
    // own call.
    while (Procedure != nullptr && played.size() < limit) {
        TEventMsg event{};
        Procedure(HC_GETNEXT, 0, &event);
        played.push_back(event);
        Procedure(HC_SKIP, 0, nullptr);
    }
    return played;
}

void TRecordingJournalPlayer::Cancel(const std::string& reason) {
    // Cleared before the callback, which therefore finds the player unhooked and may set a new
    // hook. Unhooks does not count this.
    Procedure = nullptr;
    if (OnCancelJournal)
        OnCancelJournal(reason);
}
