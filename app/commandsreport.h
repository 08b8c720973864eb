// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <ostream>
#include <string>

// quorvane --commands: runs the activation pass on a definition file with no desktop and prints
// the command list and the tray menu as the pass left them. Problems with the file are warnings.
int ReportCommands(const std::string& fileName, std::ostream& out, std::ostream& err);
