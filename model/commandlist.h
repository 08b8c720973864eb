// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Commands "N=param" that the activation pass took, in order. A command's index is also its hot
// key's id and its tray submenu item's tag.
class TCommandList {
public:
    void Clear() { FCommands.clear(); }
    int Append(std::string command) {
        FCommands.push_back(std::move(command));
        return Count() - 1;
    }
    int Count() const { return static_cast<int>(FCommands.size()); }
    bool Contains(int index) const { return index >= 0 && index < Count(); }
    const std::string& Get(int index) const {
        return FCommands.at(static_cast<std::size_t>(index));
    }

private:
    std::vector<std::string> FCommands;
};

// The text of a command: the action code in decimal, "=", the param.
std::string FormatCommand(int actionCode, std::string_view param);

// A command read back: the action from its first character only, the param from its third on.
struct TCommandParts {
    int ActionCode; // -1 when the first character is no digit, or there is none
    std::string_view Param;
};
TCommandParts SplitCommand(std::string_view command);
