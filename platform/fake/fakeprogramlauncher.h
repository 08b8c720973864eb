#pragma once

#include "programlauncher.h"

#include <string>
#include <vector>

// Records what would have started; Failure makes every start fail with that message.
class TFakeProgramLauncher : public TProgramLauncher {
public:
    TOutcome StartProgram(const std::vector<std::string>& words) override;
    TOutcome OpenDocument(const std::string& target) override;

    std::vector<std::vector<std::string>> Started;
    std::vector<std::string> Opened;
    std::string Failure;
};
