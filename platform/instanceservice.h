// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "messagewindows.h"

#include <QString>

#include <cstdint>
#include <functional>

// The private messages the running instance answers. Each carries its own number again in
// wParam as a key, so a stray message of the same number does nothing.
inline constexpr std::uint32_t WM_SHOWEDITOR = 3025;
inline constexpr std::uint32_t WM_PLAYKEYS = 3026;

enum class TInstanceClaim {
    Owner, // this process is the instance
    Taken, // another process owns the name
    NoBus, // no session bus: run alone
};

// The running instance's end of the private messages. Only callers of the same user are answered.
class TInstanceService {
public:
    virtual ~TInstanceService() = default;
    // Takes the instance's name without queueing, so of two processes claiming at once exactly
    // one wins.
    virtual TInstanceClaim Claim(QString& error) = 0;
    // Calls go to the procedure from then on. onlyThisUserConnects: no other user can reach the
    // instance, so a caller that has left before its user could be asked was this user.
    virtual bool Serve(TWindowProcedure procedure, bool onlyThisUserConnects, QString& error) = 0;
    // What Activate does: carry out a command as its hot key would; false for no such command.
    virtual void ServeActivate(std::function<bool(int index)> activate) = 0;
};

struct TInstanceReply {
    enum class TStatus { Answered, NoInstance, Failed } Status = TStatus::Failed;
    std::int32_t Result = -1; // the procedure's result, when Answered
    QString Error;            // when Failed
};
