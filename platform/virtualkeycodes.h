// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Windows virtual-key codes: the key vocabulary of hot keys, playback events and key queries.
// The digits and letters are their own character codes ('0'..'9', 'A'..'Z').

inline constexpr int VK_CANCEL = 3;
inline constexpr int VK_BACK = 8;
inline constexpr int VK_TAB = 9;
inline constexpr int VK_CLEAR = 12;
inline constexpr int VK_RETURN = 13;
inline constexpr int VK_SHIFT = 16;
inline constexpr int VK_CONTROL = 17;
inline constexpr int VK_MENU = 18; // Alt
inline constexpr int VK_PAUSE = 19;
inline constexpr int VK_CAPITAL = 20;
inline constexpr int VK_ESCAPE = 27;
inline constexpr int VK_SPACE = 32;
inline constexpr int VK_PRIOR = 33; // Page Up
inline constexpr int VK_NEXT = 34;  // Page Down
inline constexpr int VK_END = 35;
inline constexpr int VK_HOME = 36;
inline constexpr int VK_LEFT = 37;
inline constexpr int VK_UP = 38;
inline constexpr int VK_RIGHT = 39;
inline constexpr int VK_DOWN = 40;
inline constexpr int VK_SELECT = 41;
inline constexpr int VK_EXECUTE = 43;
inline constexpr int VK_SNAPSHOT = 44; // Print Screen
inline constexpr int VK_INSERT = 45;
inline constexpr int VK_DELETE = 46;
inline constexpr int VK_HELP = 47;
inline constexpr int VK_LWIN = 91;
inline constexpr int VK_RWIN = 92;
inline constexpr int VK_APPS = 93; // the context menu key
inline constexpr int VK_SLEEP = 95;
inline constexpr int VK_NUMPAD0 = 96; // to VK_NUMPAD9 = 105
inline constexpr int VK_NUMPAD9 = 105;
inline constexpr int VK_MULTIPLY = 106;
inline constexpr int VK_ADD = 107;
inline constexpr int VK_SEPARATOR = 108;
inline constexpr int VK_SUBTRACT = 109;
inline constexpr int VK_DECIMAL = 110;
inline constexpr int VK_DIVIDE = 111;
inline constexpr int VK_F1 = 112; // to VK_F24 = 135
inline constexpr int VK_F12 = 123;
inline constexpr int VK_F24 = 135;
inline constexpr int VK_NUMLOCK = 144;
inline constexpr int VK_SCROLL = 145;
inline constexpr int VK_LSHIFT = 160;
inline constexpr int VK_RSHIFT = 161;
inline constexpr int VK_LCONTROL = 162;
inline constexpr int VK_RCONTROL = 163;
inline constexpr int VK_LMENU = 164;
inline constexpr int VK_RMENU = 165;
inline constexpr int VK_BROWSER_BACK = 166;
inline constexpr int VK_BROWSER_FORWARD = 167;
inline constexpr int VK_BROWSER_REFRESH = 168;
inline constexpr int VK_BROWSER_STOP = 169;
inline constexpr int VK_BROWSER_SEARCH = 170;
inline constexpr int VK_BROWSER_FAVORITES = 171;
inline constexpr int VK_BROWSER_HOME = 172;
inline constexpr int VK_VOLUME_MUTE = 173;
inline constexpr int VK_VOLUME_DOWN = 174;
inline constexpr int VK_VOLUME_UP = 175;
inline constexpr int VK_MEDIA_NEXT_TRACK = 176;
inline constexpr int VK_MEDIA_PREV_TRACK = 177;
inline constexpr int VK_MEDIA_STOP = 178;
inline constexpr int VK_MEDIA_PLAY_PAUSE = 179;
inline constexpr int VK_LAUNCH_MAIL = 180;
// The punctuation keys, named after their US symbols.
inline constexpr int VK_OEM_1 = 186; // ;
inline constexpr int VK_OEM_PLUS = 187;
inline constexpr int VK_OEM_COMMA = 188;
inline constexpr int VK_OEM_MINUS = 189;
inline constexpr int VK_OEM_PERIOD = 190;
inline constexpr int VK_OEM_2 = 191;   // /
inline constexpr int VK_OEM_3 = 192;   // `
inline constexpr int VK_OEM_4 = 219;   // [
inline constexpr int VK_OEM_5 = 220;   // backslash
inline constexpr int VK_OEM_6 = 221;   // ]
inline constexpr int VK_OEM_7 = 222;   // '
inline constexpr int VK_OEM_102 = 226; // the extra key of ISO keyboards
// A character typed for itself rather than by a key of the layout.
inline constexpr int VK_PACKET = 231;

// The key a control character of a text is typed with (a line break is Enter); -1 for others.
constexpr int VirtualKeyOfControlCharacter(char32_t character) {
    switch (character) {
    case U'\b':
        return VK_BACK;
    case U'\t':
        return VK_TAB;
    case U'\r':
    case U'\n':
        return VK_RETURN;
    default:
        return -1;
    }
}
