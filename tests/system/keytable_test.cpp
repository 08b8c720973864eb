// SPDX-License-Identifier: GPL-3.0-or-later
#include "hotkeyentry.h"
#include "keyplayback.h"
#include "syshotkey.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

// The key names, registrar key codes and brace tokens are stored in definition files and typed
// by users: every row is checked against the values they have always had.

TEST(KeyTable, EveryKeyNameKeepsItsIndexRegistrarCodeAndVirtualKey) {
    // Each row ties a name to its two codes, and the row's place in the array is the index being
    // checked. Three separate numbers are thus fixed per key: Backspace has index 0, registrar
    // code 2 and virtual key 8.
    struct TRow {
        const char* Name;
        int RegistrarKeyCode;
        int VirtualKey;
    };
    // The order matters as much as the numbers. Home (13, 36) stands before End (12, 35), so
    // sorting the rows by either code would shift indexes and make the loop below fail for both
    // keys.
    const TRow rows[] = {
        {"Backspace", 2, 8},
        {"Tab", 3, 9},
        {"Return", 5, 13},
        {"Pause", 6, 19},
        {"Capslock", 7, 20},
        {"Escape", 8, 27},
        {"Space", 9, 32},
        {"PgUp", 10, 33},
        {"PgDn", 11, 34},
        {"Home", 13, 36},
        {"End", 12, 35},
        {"Left Arrow", 14, 37},
        {"Up Arrow", 15, 38},
        {"Right Arrow", 16, 39},
        {"Down Arrow", 17, 40},
        {"PrintScreen", 20, 44},
        {"Insert", 21, 45},
        {"Delete", 22, 46},
        {"0", 24, 48},
        {"1", 25, 49},
        {"2", 26, 50},
        {"3", 27, 51},
        {"4", 28, 52},
        {"5", 29, 53},
        {"6", 30, 54},
        {"7", 31, 55},
        {"8", 32, 56},
        {"9", 33, 57},
        {"A", 34, 65},
        {"B", 35, 66},
        {"C", 36, 67},
        {"D", 37, 68},
        {"E", 38, 69},
        {"F", 39, 70},
        {"G", 40, 71},
        {"H", 41, 72},
        {"I", 42, 73},
        {"J", 43, 74},
        {"K", 44, 75},
        {"L", 45, 76},
        {"M", 46, 77},
        {"N", 47, 78},
        {"O", 48, 79},
        {"P", 49, 80},
        {"Q", 50, 81},
        {"R", 51, 82},
        {"S", 52, 83},
        {"T", 53, 84},
        {"U", 54, 85},
        {"V", 55, 86},
        {"W", 56, 87},
        {"X", 57, 88},
        {"Y", 58, 89},
        {"Z", 59, 90},
        {"Num 0", 60, 96},
        {"Num 1", 61, 97},
        {"Num 2", 62, 98},
        {"Num 3", 63, 99},
        {"Num 4", 64, 100},
        {"Num 5", 65, 101},
        {"Num 6", 66, 102},
        {"Num 7", 67, 103},
        {"Num 8", 68, 104},
        {"Num 9", 69, 105},
        {"Num *", 70, 106},
        {"Num +", 71, 107},
        {"Num -", 73, 109},
        {"Num .", 74, 110},
        {"Num /", 75, 111},
        {"F1", 76, 112},
        {"F2", 77, 113},
        {"F3", 78, 114},
        {"F4", 79, 115},
        {"F5", 80, 116},
        {"F6", 81, 117},
        {"F7", 82, 118},
        {"F8", 83, 119},
        {"F9", 84, 120},
        {"F10", 85, 121},
        {"F11", 86, 122},
        {"F12", 87, 123},
        {"F13", 88, 124},
        {"F14", 89, 125},
        {"F15", 90, 126},
        {"F16", 91, 127},
        {"F17", 92, 128},
        {"F18", 93, 129},
        {"F19", 94, 130},
        {"F20", 95, 131},
        {"F21", 96, 132},
        {"F22", 97, 133},
        {"F23", 98, 134},
        {"F24", 99, 135},
        {"Numlock", 100, 144},
        {"Scrolllock", 101, 145},
    };
    // The loop reads both arrays with one index, so a key added to or dropped from only one of
    // them has to stop the build rather than read past an end.
    static_assert(std::size(rows) == KeyNameCount);
    for (int index = 0; index < KeyNameCount; ++index) {
        SCOPED_TRACE(rows[index].Name);
        EXPECT_EQ(KeyNames[index].Name, rows[index].Name);
        EXPECT_EQ(KeyNames[index].RegistrarKeyCode, rows[index].RegistrarKeyCode);
        EXPECT_EQ(KeyNames[index].VirtualKey, rows[index].VirtualKey);
        // Looking the name up must lead back to the same position. This also rules out two rows
        // with one name, since a lookup can return only one of their indexes.
        EXPECT_EQ(KeyIndexOf(rows[index].Name), index);
        EXPECT_EQ(RegistrarKeyCodeOf(index), rows[index].RegistrarKeyCode);
    }
}

// Covers the whole code range, including codes that no key name uses: 0, 1, 4, 18, 19, 23 and 72.
// Those seven and the 95 named keys make up the 102 codes.
TEST(KeyTable, EveryRegistrarKeyCodeKeepsItsVirtualKey) {
    // The position in this array is the registrar key code. Position 34 holds 65, which agrees
    // with the row for "A" above, and position 72 holds 108, which has no name.
    const int virtualKeys[] = {
        0,   3,   8,   9,   12,  13,  19,  20,  27,  32,  33,  34,  35,  36,  37,  38,  39,
        40,  41,  43,  44,  45,  46,  47,  48,  49,  50,  51,  52,  53,  54,  55,  56,  57,
        65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  75,  76,  77,  78,  79,  80,  81,
        82,  83,  84,  85,  86,  87,  88,  89,  90,  96,  97,  98,  99,  100, 101, 102, 103,
        104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120,
        121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131, 132, 133, 134, 135, 144, 145,
    };
    static_assert(std::size(virtualKeys) == TSysHotKey::KeyCodeCount);
    for (int keyCode = 0; keyCode < TSysHotKey::KeyCodeCount; ++keyCode)
        EXPECT_EQ(TSysHotKey::VirtualKeyOfKeyCode(keyCode), virtualKeys[keyCode]) << keyCode;
    // The first code past the end must give -1. Zero could not signal this, because code 0 already
    // maps to virtual key 0.
    EXPECT_EQ(TSysHotKey::VirtualKeyOfKeyCode(TSysHotKey::KeyCodeCount), -1);
}

// Several tokens may share one virtual key, such as BACKSPACE, BKSP and BS for 8, but a token may
// occur only once.
TEST(KeyTable, EveryBraceTokenKeepsItsVirtualKey) {
    const std::map<std::string, int> tokens = {
        {"BACKSPACE", 8}, {"BKSP", 8},     {"BS", 8},           {"TAB", 9},     {"CLEAR", 12},
        {"ENTER", 13},    {"CAPS", 20},    {"CAPSLOCK", 20},    {"ESC", 27},    {"ESCAPE", 27},
        {"PAGEUP", 33},   {"PGUP", 33},    {"PAGEDOWN", 34},    {"PGDN", 34},   {"END", 35},
        {"HOME", 36},     {"LEFT", 37},    {"UP", 38},          {"RIGHT", 39},  {"DOWN", 40},
        {"INS", 45},      {"INSERT", 45},  {"DEL", 46},         {"DELETE", 46}, {"NUM", 144},
        {"NUMLOCK", 144}, {"SCROLL", 145}, {"SCROLLLOCK", 145}, {"F1", 112},    {"F2", 113},
        {"F3", 114},      {"F4", 115},     {"F5", 116},         {"F6", 117},    {"F7", 118},
        {"F8", 119},      {"F9", 120},     {"F10", 121},        {"F11", 122},   {"F12", 123},
    };
    // Collecting the rows in a map makes the comparison independent of their order in TokenKeys,
    // which this test leaves open.
    std::map<std::string, int> now;
    // emplace keeps the first value and returns false when the token is already present. Without
    // checking that result, a duplicate row with a different key would go unnoticed.
    for (const TKeyDef& row : TokenKeys)
        EXPECT_TRUE(now.emplace(std::string(row.Name), row.VirtualKey).second) << row.Name;
    // Comparing whole maps catches a missing token, an added one and a changed virtual key alike,
    // so a new token has to be entered in the list above too.
    EXPECT_EQ(now, tokens);
}
