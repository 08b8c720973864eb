#include "syshotkey.h"

namespace {

struct TKeyCodeRow {
    int FirstKeyCode;
    int LastKeyCode;
    int FirstVirtualKey; // the virtual key rises with the key code inside a row
};

constexpr std::array<TKeyCodeRow, 11> KeyCodeRows = {{
    {0, 0, 0},      // none
    {1, 1, 3},      // Cancel
    {2, 3, 8},      // Backspace, Tab
    {4, 5, 12},     // Clear, Enter
    {6, 7, 19},     // Pause, Caps Lock
    {8, 8, 27},     // Escape
    {9, 18, 32},    // Space .. Select
    {19, 33, 43},   // Execute, Print Screen, Insert, Delete, Help, 0..9
    {34, 59, 65},   // A..Z
    {60, 99, 96},   // keypad 0..9, Multiply, Add, Separator, Subtract, Decimal, Divide, F1..F24
    {100, 101, 144} // Num Lock, Scroll Lock
}};

} // namespace

TSysHotKey::TSysHotKey(TMessageWindows& windows, THotKeyService& hotKeys, QObject* owner)
    : TWindowedComponent(windows, owner), FHotKeys(hotKeys) {}

TSysHotKey::~TSysHotKey() {
    ClearEntries();
}

void TSysHotKey::Loaded() {
    if (FActive)
        RegisterAll();
}

void TSysHotKey::SetActive(bool value) {
    if (value == FActive)
        return;
    FActive = value;
    if (FActive)
        RegisterAll();
    else
        UnregisterAll();
}

TSysHotKeyItem TSysHotKey::AddEntry(std::uint8_t keyCode, THotKeyModifiers modifiers) {
    TSysHotKeyItem item;
    item.KeyCode = keyCode;
    item.Modifiers = modifiers;
    FEntries.push_back(item);
    const int index = EntryCount() - 1;
    if (FActive)
        RegisterEntry(index);
    return FEntries[index];
}

void TSysHotKey::DeleteEntry(int index) {
    if (index < 0 || index >= EntryCount())
        return;
    if (FActive)
        UnregisterAll();
    FEntries.erase(FEntries.begin() + index);
    if (FActive)
        RegisterAll();
}

void TSysHotKey::ClearEntries() {
    if (FActive)
        UnregisterAll();
    FEntries.clear();
}

unsigned TSysHotKey::ConvertModifiers(THotKeyModifiers modifiers) {
    unsigned flags = 0;
    if (modifiers & hmShift)
        flags |= MOD_SHIFT;
    if (modifiers & hmCtrl)
        flags |= MOD_CONTROL;
    if (modifiers & hmAlt)
        flags |= MOD_ALT;
    if (modifiers & hmWin)
        flags |= MOD_WIN;
    return flags;
}

int TSysHotKey::VirtualKeyOfKeyCode(int keyCode) {
    for (const TKeyCodeRow& row : KeyCodeRows)
        if (keyCode >= row.FirstKeyCode && keyCode <= row.LastKeyCode)
            return row.FirstVirtualKey + keyCode - row.FirstKeyCode;
    return -1;
}

void TSysHotKey::RegisterEntry(int index) {
    TSysHotKeyItem& entry = FEntries[index];
    const int virtualKey = VirtualKeyOfKeyCode(entry.KeyCode);
    // A key code outside the table names no key: nothing to register.
    entry.Registered =
        virtualKey >= 0 && FHotKeys.RegisterHotKey(WindowHandle(), index,
                                                   ConvertModifiers(entry.Modifiers), virtualKey);
}

void TSysHotKey::UnregisterEntry(int index) {
    TSysHotKeyItem& entry = FEntries[index];
    if (!entry.Registered)
        return;
    FHotKeys.UnregisterHotKey(WindowHandle(), index);
    entry.Registered = false;
}

void TSysHotKey::RegisterAll() {
    for (int index = 0; index < EntryCount(); ++index)
        RegisterEntry(index);
}

void TSysHotKey::UnregisterAll() {
    for (int index = 0; index < EntryCount(); ++index)
        UnregisterEntry(index);
}

bool TSysHotKey::HandleMessage(std::uint32_t number, TMessage& message) {
    switch (number) {
    case WM_HOTKEY:
        WMHotKey(message);
        return true;
    case WM_DESTROY:
        WMDestroy(message);
        return true;
    default:
        return TWindowedComponent::HandleMessage(number, message);
    }
}

void TSysHotKey::WMHotKey(TMessage& message) {
    if (!OnHotKey)
        return;
    // A copy: the handler may reassign OnHotKey.
    const THotKeyEvent handler = OnHotKey;
    handler(*this, static_cast<int>(message.WParam & 0xFFFF));
}

void TSysHotKey::WMDestroy(TMessage& message) {
    SetActive(false);
    DefaultMessageHandler(message);
}
