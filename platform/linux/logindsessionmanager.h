#pragma once

#include "sessionmanager.h"

// logind on the system bus. The calls are asynchronous: a refusal is logged when it arrives.
class TLogindSessionManager : public TSessionManager {
public:
    void ExitWindows(unsigned flags) override;
};
