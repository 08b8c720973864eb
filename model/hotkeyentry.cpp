#include "hotkeyentry.h"

#include "keytable.h"

#include <algorithm>
#include <stdexcept>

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
bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return FoldCase(x) == FoldCase(y);
           });
}

template <typename Table, typename NameOf>
int IndexOfName(const Table& table, std::string_view name, NameOf nameOf) {
    if (name.empty())
        return -1;
    for (std::size_t i = 0; i < table.size(); ++i)
        if (SameTextIgnoringCase(nameOf(table[i]), name))
            return static_cast<int>(i);
    return -1;
}

template <typename Table> bool InTable(const Table& table, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < table.size();
}

} // namespace

int ActionCodeOf(std::string_view name) {
    return IndexOfName(ActionNames, name, [](std::string_view n) { return n; });
}

std::string ActionNameOf(int code) {
    return InTable(ActionNames, code) ? std::string(ActionNames[code]) : std::string();
}

int ExitOptionIndexOf(std::string_view name) {
    return IndexOfName(ExitWindowsOptions, name,
                       [](const TExitWindowsOption& o) { return o.Name; });
}

std::string ExitOptionNameOf(int index) {
    return InTable(ExitWindowsOptions, index) ? std::string(ExitWindowsOptions[index].Name)
                                              : std::string();
}

int KeyIndexOf(std::string_view name) {
    return IndexOfName(KeyNames, name, [](const TKeyName& k) { return k.Name; });
}

std::string KeyNameOf(int index) {
    return InTable(KeyNames, index) ? std::string(KeyNames[index].Name) : std::string();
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

void AppendHotKeyPart(std::string& text, std::string_view value) {
    if (!text.empty())
        text += '+';
    text += value;
}

std::string FormatHotKeyText(bool ctrl, bool alt, bool shift, bool win, std::string_view keyName) {
    std::string text;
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
