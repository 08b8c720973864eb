// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// Whether a request of the desktop was carried out, and if not, why.
struct TOutcome {
    bool Ok = true;
    std::string Error; // the operating system's or the desktop's message when not Ok
};
