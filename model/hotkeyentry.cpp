#include "hotkeyentry.h"

#include <algorithm>
#include <functional>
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

// Key index = row number; the key index is what the definition file stores.
const std::array<TKeyName, KeyNameCount> KeyNames = {{
    {"Backspace", 2, 8},      //  0 VK_BACK
    {"Tab", 3, 9},            //  1 VK_TAB
    {"Return", 5, 13},        //  2 VK_RETURN
    {"Pause", 6, 19},         //  3 VK_PAUSE
    {"Capslock", 7, 20},      //  4 VK_CAPITAL
    {"Escape", 8, 27},        //  5 VK_ESCAPE
    {"Space", 9, 32},         //  6 VK_SPACE
    {"PgUp", 10, 33},         //  7 VK_PRIOR
    {"PgDn", 11, 34},         //  8 VK_NEXT
    {"Home", 13, 36},         //  9 VK_HOME
    {"End", 12, 35},          // 10 VK_END
    {"Left Arrow", 14, 37},   // 11 VK_LEFT
    {"Up Arrow", 15, 38},     // 12 VK_UP
    {"Right Arrow", 16, 39},  // 13 VK_RIGHT
    {"Down Arrow", 17, 40},   // 14 VK_DOWN
    {"PrintScreen", 20, 44},  // 15 VK_SNAPSHOT
    {"Insert", 21, 45},       // 16 VK_INSERT
    {"Delete", 22, 46},       // 17 VK_DELETE
    {"0", 24, 48},            // 18
    {"1", 25, 49},            // 19
    {"2", 26, 50},            // 20
    {"3", 27, 51},            // 21
    {"4", 28, 52},            // 22
    {"5", 29, 53},            // 23
    {"6", 30, 54},            // 24
    {"7", 31, 55},            // 25
    {"8", 32, 56},            // 26
    {"9", 33, 57},            // 27
    {"A", 34, 65},            // 28
    {"B", 35, 66},            // 29
    {"C", 36, 67},            // 30
    {"D", 37, 68},            // 31
    {"E", 38, 69},            // 32
    {"F", 39, 70},            // 33
    {"G", 40, 71},            // 34
    {"H", 41, 72},            // 35
    {"I", 42, 73},            // 36
    {"J", 43, 74},            // 37
    {"K", 44, 75},            // 38
    {"L", 45, 76},            // 39
    {"M", 46, 77},            // 40
    {"N", 47, 78},            // 41
    {"O", 48, 79},            // 42
    {"P", 49, 80},            // 43
    {"Q", 50, 81},            // 44
    {"R", 51, 82},            // 45
    {"S", 52, 83},            // 46
    {"T", 53, 84},            // 47
    {"U", 54, 85},            // 48
    {"V", 55, 86},            // 49
    {"W", 56, 87},            // 50
    {"X", 57, 88},            // 51
    {"Y", 58, 89},            // 52
    {"Z", 59, 90},            // 53
    {"Num 0", 60, 96},        // 54 VK_NUMPAD0
    {"Num 1", 61, 97},        // 55 VK_NUMPAD1
    {"Num 2", 62, 98},        // 56 VK_NUMPAD2
    {"Num 3", 63, 99},        // 57 VK_NUMPAD3
    {"Num 4", 64, 100},       // 58 VK_NUMPAD4
    {"Num 5", 65, 101},       // 59 VK_NUMPAD5
    {"Num 6", 66, 102},       // 60 VK_NUMPAD6
    {"Num 7", 67, 103},       // 61 VK_NUMPAD7
    {"Num 8", 68, 104},       // 62 VK_NUMPAD8
    {"Num 9", 69, 105},       // 63 VK_NUMPAD9
    {"Num *", 70, 106},       // 64 VK_MULTIPLY
    {"Num +", 71, 107},       // 65 VK_ADD
    {"Num -", 73, 109},       // 66 VK_SUBTRACT
    {"Num .", 74, 110},       // 67 VK_DECIMAL
    {"Num /", 75, 111},       // 68 VK_DIVIDE
    {"F1", 76, 112},          // 69 VK_F1
    {"F2", 77, 113},          // 70 VK_F2
    {"F3", 78, 114},          // 71 VK_F3
    {"F4", 79, 115},          // 72 VK_F4
    {"F5", 80, 116},          // 73 VK_F5
    {"F6", 81, 117},          // 74 VK_F6
    {"F7", 82, 118},          // 75 VK_F7
    {"F8", 83, 119},          // 76 VK_F8
    {"F9", 84, 120},          // 77 VK_F9
    {"F10", 85, 121},         // 78 VK_F10
    {"F11", 86, 122},         // 79 VK_F11
    {"F12", 87, 123},         // 80 VK_F12
    {"F13", 88, 124},         // 81 VK_F13
    {"F14", 89, 125},         // 82 VK_F14
    {"F15", 90, 126},         // 83 VK_F15
    {"F16", 91, 127},         // 84 VK_F16
    {"F17", 92, 128},         // 85 VK_F17
    {"F18", 93, 129},         // 86 VK_F18
    {"F19", 94, 130},         // 87 VK_F19
    {"F20", 95, 131},         // 88 VK_F20
    {"F21", 96, 132},         // 89 VK_F21
    {"F22", 97, 133},         // 90 VK_F22
    {"F23", 98, 134},         // 91 VK_F23
    {"F24", 99, 135},         // 92 VK_F24
    {"Numlock", 100, 144},    // 93 VK_NUMLOCK
    {"Scrolllock", 101, 145}, // 94 VK_SCROLL
}};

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
