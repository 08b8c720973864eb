// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// One hot key entry as the user sees it: five texts. Codes and indexes exist only in the
// definition file and the command list.
struct THotKeyEntry {
    std::string Description;
    std::string Action; // an action name, or empty for a code that has none
    std::string Target;
    std::string Hotkey; // hot key text, e.g. "Ctrl+Alt+N"
    std::string Active; // "Yes" or "No"

    bool operator==(const THotKeyEntry&) const = default;
};

enum class THotKeyAction : int {
    haExecuteProgram = 0,
    haPlayMultimedia = 1,
    haExitWindows = 2,
    haShowEditor = 3,
    haShowAbout = 4,
    haShowHelp = 5,
    haEmptyRecycleBin = 6,
    haClearRecentDocs = 7,
};

// Modifier bits as the registrar takes them; the text order (Ctrl, Alt, Shift, Win) differs.
using THotKeyModifiers = std::uint8_t;
inline constexpr THotKeyModifiers hmShift = 1;
inline constexpr THotKeyModifiers hmCtrl = 2;
inline constexpr THotKeyModifiers hmAlt = 4;
inline constexpr THotKeyModifiers hmWin = 8;

inline constexpr int ActionCount = 8;
inline constexpr int ExitOptionCount = 3;
inline constexpr int KeyNameCount = 95;

struct TExitWindowsOption {
    std::string_view Name;
    unsigned Flags;
};

struct TKeyName {
    std::string_view Name;
    int RegistrarKeyCode; // ordinal of the registrar's key enumeration, 0..101
    int VirtualKey;
};

extern const std::array<std::string_view, ActionCount> ActionNames;
extern const std::array<TExitWindowsOption, ExitOptionCount> ExitWindowsOptions;
extern const std::array<TKeyName, KeyNameCount> KeyNames;

inline constexpr std::string_view ActiveYes = "Yes";
inline constexpr std::string_view ActiveNo = "No";

// Name to index ignores case and gives -1 when absent; index to name gives empty text
// outside the table.
int ActionCodeOf(std::string_view name);
std::string_view ActionNameOf(int code);
int ExitOptionIndexOf(std::string_view name);
std::string_view ExitOptionNameOf(int index);
int KeyIndexOf(std::string_view name);
std::string_view KeyNameOf(int index);

// Registrar key code of a key index; 0 (no key) outside the table.
int RegistrarKeyCodeOf(int keyIndex);

std::string_view ActiveText(bool active);
bool IsActiveText(std::string_view text);

inline void AppendHotKeyPart(std::string& text, std::string_view value) {
    if (!text.empty())
        text += '+';
    text += value;
}
std::string FormatHotKeyText(bool ctrl, bool alt, bool shift, bool win, std::string_view keyName);
THotKeyModifiers GetHotKeyModifiers(std::string_view text);
std::string GetHotKeyKeyName(std::string_view text);
int GetHotKeyKeyCode(std::string_view text);
