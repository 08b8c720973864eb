// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandlist.h"

// Joins and splits commands by fixed position, so only one-digit action codes survive both ways.
std::string FormatCommand(int actionCode, std::string_view param) {
    std::string command = std::to_string(actionCode);
    command += '=';
    command += param;
    return command;
}

TCommandParts SplitCommand(std::string_view command) {
    const bool digit = !command.empty() && command.front() >= '0' && command.front() <= '9';
    // "2=1" gives 2 and "1"; "2=" gives 2 and an empty param.
    return {digit ? command.front() - '0' : -1,
            command.size() > 2 ? command.substr(2) : std::string_view()};
}
