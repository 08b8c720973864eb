// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sessionmanager.h"

#include <vector>

class TFakeSessionManager : public TSessionManager {
public:
    void ExitWindows(unsigned flags) override { Calls.push_back(flags); }

    std::vector<unsigned> Calls; // the flags of every call
};
