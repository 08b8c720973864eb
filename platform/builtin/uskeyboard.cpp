// SPDX-License-Identifier: GPL-3.0-or-later
#include "uskeyboard.h"

#include "virtualkeycodes.h"

#include <string_view>

namespace {

// Translates characters to virtual keys and virtual keys to scan codes from fixed tables.
// VkKeyScan returns the key in the low byte and adds this bit when Shift is needed, so 'a' gives
// 0x41 and 'A' gives 0x141. MapVirtualKey takes the bare key, so the bit has to be removed before
// a result is passed on to it.
constexpr std::int16_t Shifted = 0x100;

// One key with the characters it types without and with Shift. The digit keys use their own
// character code as virtual key, so '!' is found in the row of '1' and gives 0x131.
struct TPunctuation {
    char Plain;
    char Shifted;
    std::int16_t VirtualKey;
};

// The US keys beyond letters, by their Windows OEM virtual keys.
constexpr TPunctuation Punctuation[] = {
    {'1', '!', '1'},          {'2', '@', '2'},          {'3', '#', '3'},
    {'4', '$', '4'},          {'5', '%', '5'},          {'6', '^', '6'},
    {'7', '&', '7'},          {'8', '*', '8'},          {'9', '(', '9'},
    {'0', ')', '0'},          {';', ':', VK_OEM_1},     {'=', '+', VK_OEM_PLUS},
    {',', '<', VK_OEM_COMMA}, {'-', '_', VK_OEM_MINUS}, {'.', '>', VK_OEM_PERIOD},
    {'/', '?', VK_OEM_2},     {'`', '~', VK_OEM_3},     {'[', '{', VK_OEM_4},
    {'\\', '|', VK_OEM_5},    {']', '}', VK_OEM_6},     {'\'', '"', VK_OEM_7},
};

// Pairs a virtual key, without the Shifted bit, with its scan code. Both q and Q go through the
// row 'Q' and end at 16.
struct TScanCode {
    std::uint32_t VirtualKey;
    std::uint32_t ScanCode;
};

// Scan codes as the X server reports them for a PC keyboard (keycode - 8).
constexpr TScanCode ScanCodes[] = {
    {VK_BACK, 14},      {VK_TAB, 15},       {VK_RETURN, 28},
    {VK_SHIFT, 42},     {VK_CONTROL, 29},   {VK_MENU, 56},
    {VK_CAPITAL, 58},   {VK_ESCAPE, 1},     {VK_SPACE, 57},
    {VK_PRIOR, 104},    {VK_NEXT, 109},     {VK_END, 107},
    {VK_HOME, 102},     {VK_LEFT, 105},     {VK_UP, 103},
    {VK_RIGHT, 106},    {VK_DOWN, 108},     {VK_INSERT, 110},
    {VK_DELETE, 111},   {VK_LWIN, 125},     {VK_NUMLOCK, 69},
    {VK_SCROLL, 70},    {VK_OEM_1, 39},     {VK_OEM_PLUS, 13},
    {VK_OEM_COMMA, 51}, {VK_OEM_MINUS, 12}, {VK_OEM_PERIOD, 52},
    {VK_OEM_2, 53},     {VK_OEM_3, 41},     {VK_OEM_4, 26},
    {VK_OEM_5, 43},     {VK_OEM_6, 27},     {VK_OEM_7, 40},
    {'1', 2},           {'2', 3},           {'3', 4},
    {'4', 5},           {'5', 6},           {'6', 7},
    {'7', 8},           {'8', 9},           {'9', 10},
    {'0', 11},          {'Q', 16},          {'W', 17},
    {'E', 18},          {'R', 19},          {'T', 20},
    {'Y', 21},          {'U', 22},          {'I', 23},
    {'O', 24},          {'P', 25},          {'A', 30},
    {'S', 31},          {'D', 32},          {'F', 33},
    {'G', 34},          {'H', 35},          {'J', 36},
    {'K', 37},          {'L', 38},          {'Z', 44},
    {'X', 45},          {'C', 46},          {'V', 47},
    {'B', 48},          {'N', 49},          {'M', 50},
    {VK_F1, 59},        {VK_F1 + 1, 60},    {VK_F1 + 2, 61},
    {VK_F1 + 3, 62},    {VK_F1 + 4, 63},    {VK_F1 + 5, 64},
    {VK_F1 + 6, 65},    {VK_F1 + 7, 66},    {VK_F1 + 8, 67},
    {VK_F1 + 9, 68},    {VK_F1 + 10, 87},   {VK_F12, 88},
};

} // namespace

// Letters and space are computed, control characters are looked up next, and the punctuation table
// comes last. A new character needs a row in Punctuation, and its key a row in ScanCodes, or
// MapVirtualKey gives 0 for it.
std::int16_t TUsKeyboard::VkKeyScan(char32_t c) {
    if (c >= U'a' && c <= U'z')
        return static_cast<std::int16_t>(c - U'a' + 'A');
    if (c >= U'A' && c <= U'Z')
        return static_cast<std::int16_t>(Shifted | static_cast<std::int16_t>(c));
    if (c == U' ')
        return VK_SPACE;
    if (const int key = VirtualKeyOfControlCharacter(c); key != -1)
        return static_cast<std::int16_t>(key);
    for (const auto& key : Punctuation) {
        // The cast keeps a char from being sign-extended before it is compared with the wider
        // character.
        if (c == static_cast<unsigned char>(key.Plain))
            return key.VirtualKey;
        if (c == static_cast<unsigned char>(key.Shifted))
            return static_cast<std::int16_t>(Shifted | key.VirtualKey);
    }
    // A character the layout cannot type, such as U+00E9. Every bit of -1 is set, the Shifted bit
    // included, so callers must compare with -1 before they test for Shift.
    return -1;
}

// Takes the first matching row. A key without a row, such as a keypad digit, gives 0, which no row
// uses as a scan code.
std::uint32_t TUsKeyboard::MapVirtualKey(std::uint32_t virtualKey) {
    for (const auto& key : ScanCodes)
        if (key.VirtualKey == virtualKey)
            return key.ScanCode;
    return 0;
}
