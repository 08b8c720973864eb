#pragma once

#include <charconv>
#include <optional>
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

// A whole decimal number, as a command index or an exit option stands in text; nothing for
// anything else (empty, blanks, a sign of "+", trailing characters, out of range).
inline std::optional<int> ParseDecimal(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [last, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || last != end)
        return std::nullopt;
    return value;
}
