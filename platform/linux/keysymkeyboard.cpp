#include "keysymkeyboard.h"

#include <QGuiApplication>

namespace {

constexpr std::int16_t VkBack = 8;
constexpr std::int16_t VkTab = 9;
constexpr std::int16_t VkReturn = 13;

} // namespace

std::int16_t TKeysymKeyboard::VkKeyScan(char32_t character) {
    switch (character) {
    case U'\b':
        return VkBack;
    case U'\t':
        return VkTab;
    case U'\r':
    case U'\n': // a line break in the text is Enter
        return VkReturn;
    default:
        return -1;
    }
}

std::uint32_t TKeysymKeyboard::MapVirtualKey(std::uint32_t) {
    return 0;
}

bool TKeysymKeyboard::IsKeyDown(int virtualKey) {
    // Without a GUI application there is no window to have seen a key.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return false;
    const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
    switch (virtualKey) {
    case 16: // VK_SHIFT, VK_LSHIFT, VK_RSHIFT
    case 160:
    case 161:
        return held.testFlag(Qt::ShiftModifier);
    case 17: // VK_CONTROL, VK_LCONTROL, VK_RCONTROL
    case 162:
    case 163:
        return held.testFlag(Qt::ControlModifier);
    case 18: // VK_MENU, VK_LMENU, VK_RMENU
    case 164:
    case 165:
        return held.testFlag(Qt::AltModifier);
    case 91: // VK_LWIN, VK_RWIN
    case 92:
        return held.testFlag(Qt::MetaModifier);
    default:
        return false;
    }
}
