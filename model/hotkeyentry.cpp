// SPDX-License-Identifier: GPL-3.0-or-later
#include "hotkeyentry.h"

#include "keytable.h"
#include "sessionmanager.h"

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <unordered_map>

const std::array<std::string_view, ActionCount> ActionNames = {
    "Execute Program",         "Play Multimedia or Internet", "Exit Windows",
    "Display Quorvane Editor", "Display About Box",           "Quorvane Help",
    "Empty Recycle Bin",       "Clear Recent Docs",
};

const std::array<TExitWindowsOption, ExitOptionCount> ExitWindowsOptions = {{
    {"Shutdown", EWX_SHUTDOWN},
    {"Log off", EWX_LOGOFF},
    {"Reboot", EWX_REBOOT},
}};

// Key index = position among the named keys; the key index is what the definition file stores.
// Built by the compiler, which also refuses a table without exactly that many names.
constexpr std::array<TKeyName, KeyNameCount> KeyNames = [] {
    std::array<TKeyName, KeyNameCount> names{};
    std::size_t index = 0;
    for (const TKey& key : Keys)
        if (!key.Name.empty())
            names.at(index++) = {key.Name, key.RegistrarKeyCode, key.VirtualKey};
    if (index != names.size())
        throw std::logic_error("the key table has too few key names");
    return names;
}();

namespace {

char FoldCase(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Every table name is ASCII, so folding ASCII letters is all the locale rules can change here.
std::string Folded(std::string_view name) {
    std::string folded(name);
    for (char& c : folded)
        c = FoldCase(c);
    return folded;
}

struct TTextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
        return std::hash<std::string_view>()(text);
    }
};

// A table's rows by folded name, built on first use: saving looks up the names of every entry.
class TNameIndex {
public:
    template <typename Table, typename NameOf> TNameIndex(const Table& table, NameOf nameOf) {
        for (std::size_t i = 0; i < table.size(); ++i) {
            const std::string_view name = nameOf(table[i]);
            FLongest = std::max(FLongest, name.size());
            // The first row of a name counts.
            FExactRows.emplace(std::string(name), static_cast<int>(i));
            FRows.emplace(Folded(name), static_cast<int>(i));
        }
    }

    int Find(std::string_view name) const {
        // Names mostly come as the table spells them.
        if (const auto row = FExactRows.find(name); row != FExactRows.end())
            return row->second;
        std::array<char, 32> folded{}; // longer than any name of the tables
        if (name.empty() || name.size() > FLongest || name.size() > folded.size())
            return -1;
        std::transform(name.begin(), name.end(), folded.begin(), FoldCase);
        const auto row = FRows.find(std::string_view(folded.data(), name.size()));
        return row == FRows.end() ? -1 : row->second;
    }

private:
    std::unordered_map<std::string, int, TTextHash, std::equal_to<>> FExactRows;
    std::unordered_map<std::string, int, TTextHash, std::equal_to<>> FRows;
    std::size_t FLongest = 0;
};

template <typename Table> bool InTable(const Table& table, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < table.size();
}

} // namespace

int ActionCodeOf(std::string_view name) {
    static const TNameIndex index(ActionNames, [](std::string_view n) { return n; });
    return index.Find(name);
}

std::string_view ActionNameOf(int code) {
    return InTable(ActionNames, code) ? ActionNames[code] : std::string_view();
}

int ExitOptionIndexOf(std::string_view name) {
    static const TNameIndex index(ExitWindowsOptions,
                                  [](const TExitWindowsOption& o) { return o.Name; });
    return index.Find(name);
}

std::string_view ExitOptionNameOf(int index) {
    return InTable(ExitWindowsOptions, index) ? ExitWindowsOptions[index].Name : std::string_view();
}

int KeyIndexOf(std::string_view name) {
    static const TNameIndex index(KeyNames, [](const TKeyName& k) { return k.Name; });
    return index.Find(name);
}

std::string_view KeyNameOf(int index) {
    return InTable(KeyNames, index) ? KeyNames[index].Name : std::string_view();
}

int RegistrarKeyCodeOf(int keyIndex) {
    return InTable(KeyNames, keyIndex) ? KeyNames[keyIndex].RegistrarKeyCode : 0;
}

std::string_view ActiveText(bool active) {
    return active ? ActiveYes : ActiveNo;
}

bool IsActiveText(std::string_view text) {
    return text == ActiveYes;
}

std::string FormatHotKeyText(bool ctrl, bool alt, bool shift, bool win, std::string_view keyName) {
    // Sized once: each modifier word is followed by its "+".
    std::string text;
    text.reserve((ctrl ? 5 : 0) + (alt ? 4 : 0) + (shift ? 6 : 0) + (win ? 4 : 0) + keyName.size());
    if (ctrl)
        AppendHotKeyPart(text, "Ctrl");
    if (alt)
        AppendHotKeyPart(text, "Alt");
    if (shift)
        AppendHotKeyPart(text, "Shift");
    if (win)
        AppendHotKeyPart(text, "Win");
    AppendHotKeyPart(text, keyName);
    return text;
}

THotKeyModifiers GetHotKeyModifiers(std::string_view text) {
    THotKeyModifiers modifiers = 0;
    if (text.find("Ctrl") != std::string_view::npos)
        modifiers |= hmCtrl;
    if (text.find("Alt") != std::string_view::npos)
        modifiers |= hmAlt;
    if (text.find("Shift") != std::string_view::npos)
        modifiers |= hmShift;
    if (text.find("Win") != std::string_view::npos)
        modifiers |= hmWin;
    return modifiers;
}

std::string GetHotKeyKeyName(std::string_view text) {
    // What follows the last "+" that is not the final character; "Num +" keeps its "+".
    if (text.size() < 2)
        return std::string(text);
    const auto plus = text.rfind('+', text.size() - 2);
    return std::string(plus == std::string_view::npos ? text : text.substr(plus + 1));
}

int GetHotKeyKeyCode(std::string_view text) {
    return RegistrarKeyCodeOf(KeyIndexOf(GetHotKeyKeyName(text)));
}
