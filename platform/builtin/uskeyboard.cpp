// SPDX-License-Identifier: GPL-3.0-or-later
#include "uskeyboard.h"

#include <string_view>

namespace {

constexpr std::int16_t Shifted = 0x100;

struct TPunctuation {
    char Plain;
    char Shifted;
    std::int16_t VirtualKey;
};

// The US keys beyond letters, by their Windows OEM virtual keys.
constexpr TPunctuation Punctuation[] = {
    {'1', '!', '1'},  {'2', '@', '2'}, {'3', '#', '3'}, {'4', '$', '4'},  {'5', '%', '5'},
    {'6', '^', '6'},  {'7', '&', '7'}, {'8', '*', '8'}, {'9', '(', '9'},  {'0', ')', '0'},
    {';', ':', 186},  {'=', '+', 187}, {',', '<', 188}, {'-', '_', 189},  {'.', '>', 190},
    {'/', '?', 191},  {'`', '~', 192}, {'[', '{', 219}, {'\\', '|', 220}, {']', '}', 221},
    {'\'', '"', 222},
};

struct TScanCode {
    std::uint32_t VirtualKey;
    std::uint32_t ScanCode;
};

// Scan codes as the X server reports them for a PC keyboard (keycode - 8).
constexpr TScanCode ScanCodes[] = {
    {8, 14},   {9, 15},   {13, 28},  {16, 42},  {17, 29},  {18, 56},  {20, 58},  {27, 1},
    {32, 57},  {33, 104}, {34, 109}, {35, 107}, {36, 102}, {37, 105}, {38, 103}, {39, 106},
    {40, 108}, {45, 110}, {46, 111}, {91, 125}, {144, 69}, {145, 70}, {186, 39}, {187, 13},
    {188, 51}, {189, 12}, {190, 52}, {191, 53}, {192, 41}, {219, 26}, {220, 43}, {221, 27},
    {222, 40}, {'1', 2},  {'2', 3},  {'3', 4},  {'4', 5},  {'5', 6},  {'6', 7},  {'7', 8},
    {'8', 9},  {'9', 10}, {'0', 11}, {'Q', 16}, {'W', 17}, {'E', 18}, {'R', 19}, {'T', 20},
    {'Y', 21}, {'U', 22}, {'I', 23}, {'O', 24}, {'P', 25}, {'A', 30}, {'S', 31}, {'D', 32},
    {'F', 33}, {'G', 34}, {'H', 35}, {'J', 36}, {'K', 37}, {'L', 38}, {'Z', 44}, {'X', 45},
    {'C', 46}, {'V', 47}, {'B', 48}, {'N', 49}, {'M', 50}, {112, 59}, {113, 60}, {114, 61},
    {115, 62}, {116, 63}, {117, 64}, {118, 65}, {119, 66}, {120, 67}, {121, 68}, {122, 87},
    {123, 88},
};

} // namespace

std::int16_t TUsKeyboard::VkKeyScan(char32_t c) {
    if (c >= U'a' && c <= U'z')
        return static_cast<std::int16_t>(c - U'a' + 'A');
    if (c >= U'A' && c <= U'Z')
        return static_cast<std::int16_t>(Shifted | static_cast<std::int16_t>(c));
    switch (c) {
    case U' ':
        return 32;
    case U'\b':
        return 8;
    case U'\t':
        return 9;
    case U'\r':
    case U'\n': // a line break in the text is Enter
        return 13;
    default:
        break;
    }
    for (const auto& key : Punctuation) {
        if (c == static_cast<unsigned char>(key.Plain))
            return key.VirtualKey;
        if (c == static_cast<unsigned char>(key.Shifted))
            return static_cast<std::int16_t>(Shifted | key.VirtualKey);
    }
    return -1;
}

std::uint32_t TUsKeyboard::MapVirtualKey(std::uint32_t virtualKey) {
    for (const auto& key : ScanCodes)
        if (key.VirtualKey == virtualKey)
            return key.ScanCode;
    return 0;
}
