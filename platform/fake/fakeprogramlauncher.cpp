// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakeprogramlauncher.h"

// Logs each request before reporting the outcome, so failed starts are recorded too; an empty
// Failure means success. Nothing is run or opened.
TOutcome TFakeProgramLauncher::StartProgram(const std::vector<std::string>& words) {
    Started.push_back(words);
    return {Failure.empty(), Failure};
}

TOutcome TFakeProgramLauncher::OpenDocument(const std::string& target) {
    Opened.push_back(target);
    return {Failure.empty(), Failure};
}

bool TFakeProgramLauncher::IsProgramFile(const std::string& path) const {
    return ProgramFiles.contains(path);
}
