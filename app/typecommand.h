// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// quorvane --type [--dry-run] STRING: plays STRING into the focused window and exits with the
// result code of the playback; --dry-run prints the queued events instead.
int RunTypeCommand(int& argc, char* argv[], bool dryRun, const std::string& keys);
