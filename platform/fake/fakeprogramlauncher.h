// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "programlauncher.h"

#include <set>
#include <string>
#include <vector>

// Records what would have started; Failure makes every start fail with that message.
class TFakeProgramLauncher : public TProgramLauncher {
public:
    TOutcome StartProgram(const std::vector<std::string>& words) override;
    TOutcome OpenDocument(const std::string& target) override;
    bool IsProgramFile(const std::string& path) const override;

    std::vector<std::vector<std::string>> Started;
    std::vector<std::string> Opened;
    std::string Failure;
    std::set<std::string> ProgramFiles; // the paths IsProgramFile accepts
};
