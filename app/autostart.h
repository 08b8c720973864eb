// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

// quorvane --autostart on|off: writes or removes the XDG autostart entry that starts the tray
// program with the desktop session. Returns the exit status.
int RunAutostartCommand(const std::vector<std::string>& operands, std::ostream& out,
                        std::ostream& err);

// The Exec= value that runs `program`: its bare name when the first `quorvane` on `searchPath`
// is this very file, else its absolute path, quoted and escaped as desktop entries require.
// Nothing when the path cannot be written in a desktop entry at all.
std::optional<std::string> AutostartExec(const std::filesystem::path& program,
                                         const std::string& searchPath);

// One argument of a desktop entry's Exec key, escaped for the key's string value as well.
std::optional<std::string> DesktopExecArgument(const std::string& argument);
