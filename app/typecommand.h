#pragma once

#include <string>
#include <vector>

// quorvane --type [--dry-run] STRING: plays STRING into the focused window and exits with the
// result code of the playback; --dry-run prints the queued events instead.
// Returns -1 when the operands are not of that form.
int RunTypeCommand(int& argc, char* argv[], const std::vector<std::string>& operands);
