// SPDX-License-Identifier: GPL-3.0-or-later
#include "keysymkeyboard.h"

#include "virtualkeycodes.h"

#include <QGuiApplication>

// Answers keyboard queries without a keymap: control characters get their virtual key, scan codes
// are 0, and held modifiers come from Qt.
std::int16_t TKeysymKeyboard::VkKeyScan(char32_t character) {
    return static_cast<std::int16_t>(VirtualKeyOfControlCharacter(character));
}

std::uint32_t TKeysymKeyboard::MapVirtualKey(std::uint32_t) {
    return 0;
}

bool TKeysymKeyboard::IsKeyDown(int virtualKey) {
    // Without a GUI application there is no window to have seen a key.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return false;
    const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
    // Qt has one flag per modifier, not per side: with the left Ctrl held, VK_RCONTROL is reported
    // down too. Keys that are not modifiers are reported as up.
    switch (virtualKey) {
    case VK_SHIFT:
    case VK_LSHIFT:
    case VK_RSHIFT:
        return held.testFlag(Qt::ShiftModifier);
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL:
        return held.testFlag(Qt::ControlModifier);
    case VK_MENU:
    case VK_LMENU:
    case VK_RMENU:
        return held.testFlag(Qt::AltModifier);
    case VK_LWIN:
    case VK_RWIN:
        return held.testFlag(Qt::MetaModifier);
    default:
        return false;
    }
}
