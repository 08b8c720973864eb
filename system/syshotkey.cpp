#include "syshotkey.h"

#include "keytable.h"

#include <stdexcept>

namespace {

// The virtual key of each registrar key code, by key code. Built by the compiler, which also
// refuses a key table that leaves a code out or gives one twice.
constexpr std::array<int, TSysHotKey::KeyCodeCount> KeyCodeVirtualKeys = [] {
    std::array<int, TSysHotKey::KeyCodeCount> virtualKeys{};
    virtualKeys.fill(-1);
    for (const TKey& key : Keys)
        if (key.RegistrarKeyCode >= 0) {
            int& virtualKey = virtualKeys.at(static_cast<std::size_t>(key.RegistrarKeyCode));
            if (virtualKey != -1)
                throw std::logic_error("a registrar key code given twice");
            virtualKey = key.VirtualKey;
        }
    for (const int virtualKey : virtualKeys)
        if (virtualKey == -1)
            throw std::logic_error("a registrar key code without a key");
    return virtualKeys;
}();

} // namespace

TSysHotKey::TSysHotKey(TMessageWindows& windows, THotKeyService& hotKeys, QObject* owner)
    : TWindowedComponent(windows, owner), FHotKeys(hotKeys) {}

TSysHotKey::~TSysHotKey() {
    ClearEntries();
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
    return AddNamedEntry(keyCode, modifiers, {});
}

TSysHotKeyItem TSysHotKey::AddNamedEntry(std::uint8_t keyCode, THotKeyModifiers modifiers,
                                         const std::string& description) {
    TSysHotKeyItem item;
    item.KeyCode = keyCode;
    item.Modifiers = modifiers;
    FEntries.push_back(item);
    FDescriptions.push_back(description);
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
    FDescriptions.erase(FDescriptions.begin() + index);
    if (FActive)
        RegisterAll();
}

void TSysHotKey::ClearEntries() {
    if (FActive)
        UnregisterAll();
    FEntries.clear();
    FDescriptions.clear();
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
    if (keyCode < 0 || keyCode >= KeyCodeCount)
        return -1;
    return KeyCodeVirtualKeys[static_cast<std::size_t>(keyCode)];
}

void TSysHotKey::RegisterEntry(int index) {
    TSysHotKeyItem& entry = FEntries[index];
    const int virtualKey = VirtualKeyOfKeyCode(entry.KeyCode);
    // A key code outside the table names no key: nothing to register.
    if (virtualKey >= 0)
        FHotKeys.DescribeHotKey(WindowHandle(), index, FDescriptions[index]);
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
