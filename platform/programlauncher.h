// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "outcome.h"

#include <string>
#include <vector>

// Starts programs and opens documents without a shell and without waiting for them.
class TProgramLauncher {
public:
    virtual ~TProgramLauncher() = default;
    // words[0] is the program (looked up on PATH unless it holds a slash), the rest its arguments,
    // passed on exactly as given.
    virtual TOutcome StartProgram(const std::vector<std::string>& words) = 0;
    // Opens a document, media file or address with the program the desktop associates with it.
    virtual TOutcome OpenDocument(const std::string& target) = 0;
    // Whether path names a file that could be started as a program (not a folder).
    virtual bool IsProgramFile(const std::string& path) const = 0;
};
