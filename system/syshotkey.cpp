// SPDX-License-Identifier: GPL-3.0-or-later
#include "syshotkey.h"

#include "keytable.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace {

// The virtual key of each registrar key code, by key code. Built by the compiler, which also
// refuses a key table that leaves a code out or gives one twice.
constexpr std::array<int, TSysHotKey::KeyCodeCount> KeyCodeVirtualKeys = [] {
    std::array<int, TSysHotKey::KeyCodeCount> virtualKeys{};
    // -1 marks a slot that no key has claimed, and both checks below rely on it. A zero fill would
    // let a code left out pass as virtual key 0.
    virtualKeys.fill(-1);
    for (const TKey& key : Keys)
        if (key.RegistrarKeyCode >= 0) {
            // Codes run from 0 to 101. at() throws on a larger one, and a throw during constant
            // evaluation stops the build.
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

// The base destructor destroys the window after this body, when virtual calls no longer reach this
// class's WMDestroy. The hot keys therefore have to be given up here, while the window still
// exists.
TSysHotKey::~TSysHotKey() {
    ClearEntries();
}

void TSysHotKey::SetActive(bool value) {
    if (value == FActive)
        return;
    FActive = value;
    if (FActive) {
        RegisterFrom(0);
    } else {
        UnregisterAll();
        // Drops registrations noted but not yet sent. Otherwise SendChanges would register entries
        // of an inactive component.
        FFirstUnsent = NothingUnsent;
    }
    SendChanges();
}

// Updates nest: only the call that brings the count back to 0 sends. A call without an open update
// does nothing.
void TSysHotKey::EndUpdate() {
    if (FUpdates > 0 && --FUpdates == 0)
        SendChanges();
}

TSysHotKeyItem TSysHotKey::AddEntry(std::uint8_t keyCode, THotKeyModifiers modifiers) {
    return AddNamedEntry(keyCode, modifiers, {});
}

// The returned item is a copy made after SendChanges. Inside an open update nothing has been sent
// yet, so the desktop's answer has to be read through Entry after the last EndUpdate.
TSysHotKeyItem TSysHotKey::AddNamedEntry(std::uint8_t keyCode, THotKeyModifiers modifiers,
                                         const std::string& description) {
    TSysHotKeyItem item;
    item.KeyCode = keyCode;
    item.Modifiers = modifiers;
    FEntries.push_back(item);
    FDescriptions.push_back(description);
    const int index = EntryCount() - 1;
    if (FActive)
        RegisterFrom(index);
    SendChanges();
    return FEntries[index];
}

// Ids are positions, so a deletion shifts the ids of all later entries. Deleting entry 1 of three
// registered ones releases ids 0, 1 and 2, then requests 0 and 1, the former entry 2 now being 1.
// An index outside the list is ignored.
void TSysHotKey::DeleteEntry(int index) {
    if (index < 0 || index >= EntryCount())
        return;
    if (FActive)
        UnregisterAll();
    FEntries.erase(FEntries.begin() + index);
    FDescriptions.erase(FDescriptions.begin() + index);
    if (FActive)
        RegisterFrom(0);
    SendChanges();
}

void TSysHotKey::ClearEntries() {
    if (FActive)
        UnregisterAll();
    FEntries.clear();
    FDescriptions.clear();
    FFirstUnsent = NothingUnsent;
    SendChanges();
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

// Keeps the lowest index noted so far. Adding entries 3 and 4 in one update leaves the mark at 3,
// and both go out together.
void TSysHotKey::RegisterFrom(int index) {
    FFirstUnsent = std::min(FFirstUnsent, index);
}

// Notes only ids the desktop granted. Clearing the flag keeps an id from being released twice.
void TSysHotKey::UnregisterEntry(int index) {
    TSysHotKeyItem& entry = FEntries[index];
    if (!entry.Registered)
        return;
    FReleased.push_back(index);
    entry.Registered = false;
}

void TSysHotKey::UnregisterAll() {
    for (int index = 0; index < EntryCount(); ++index)
        UnregisterEntry(index);
}

void TSysHotKey::SendChanges() {
    if (FUpdates > 0)
        return;
    std::vector<THotKeyRequest> requests;
    std::vector<int> indexes; // of the requests' entries
    for (int index = FFirstUnsent; index < EntryCount(); ++index) {
        TSysHotKeyItem& entry = FEntries[index];
        const int virtualKey = VirtualKeyOfKeyCode(entry.KeyCode);
        // Cleared before the key check, so a skipped entry reads as not registered.
        entry.Registered = false;
        // A key code outside the table names no key: nothing to register.
        if (virtualKey < 0)
            continue;
        requests.push_back(
            {index, ConvertModifiers(entry.Modifiers), virtualKey, FDescriptions[index]});
        indexes.push_back(index);
    }
    FFirstUnsent = NothingUnsent;
    // Leaving here also avoids making a window for nothing, as WindowHandle creates one on first
    // use.
    if (FReleased.empty() && requests.empty())
        return;
    const std::vector<int> released = std::exchange(FReleased, {});
    const std::vector<bool> results = FHotKeys.ChangeHotKeys(WindowHandle(), released, requests);
    // Results follow the requests, not the entries. If entry 1 of three has no key, indexes is {0,
    // 2} and results[1] belongs to entry 2. A missing result counts as refused.
    for (std::size_t i = 0; i < indexes.size(); ++i)
        FEntries[indexes[i]].Registered = i < results.size() && results[i];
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
    // The low 16 bits carry the entry's index.
    handler(*this, static_cast<int>(message.WParam & 0xFFFF));
}

void TSysHotKey::WMDestroy(TMessage& message) {
    SetActive(false);
    DefaultMessageHandler(message);
}
