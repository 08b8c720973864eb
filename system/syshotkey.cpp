#include "syshotkey.h"

#include <algorithm>
#include <utility>

namespace {

// The virtual key of each registrar key code, by key code.
constexpr std::array<int, TSysHotKey::KeyCodeCount> KeyCodeVirtualKeys = {
    0,   //   0 none
    3,   //   1 Cancel
    8,   //   2 Backspace
    9,   //   3 Tab
    12,  //   4 Clear
    13,  //   5 Enter
    19,  //   6 Pause
    20,  //   7 Caps Lock
    27,  //   8 Escape
    32,  //   9 Space
    33,  //  10 Page Up
    34,  //  11 Page Down
    35,  //  12 End
    36,  //  13 Home
    37,  //  14 Left
    38,  //  15 Up
    39,  //  16 Right
    40,  //  17 Down
    41,  //  18 Select
    43,  //  19 Execute
    44,  //  20 Print Screen
    45,  //  21 Insert
    46,  //  22 Delete
    47,  //  23 Help
    48,  //  24 0
    49,  //  25 1
    50,  //  26 2
    51,  //  27 3
    52,  //  28 4
    53,  //  29 5
    54,  //  30 6
    55,  //  31 7
    56,  //  32 8
    57,  //  33 9
    65,  //  34 A
    66,  //  35 B
    67,  //  36 C
    68,  //  37 D
    69,  //  38 E
    70,  //  39 F
    71,  //  40 G
    72,  //  41 H
    73,  //  42 I
    74,  //  43 J
    75,  //  44 K
    76,  //  45 L
    77,  //  46 M
    78,  //  47 N
    79,  //  48 O
    80,  //  49 P
    81,  //  50 Q
    82,  //  51 R
    83,  //  52 S
    84,  //  53 T
    85,  //  54 U
    86,  //  55 V
    87,  //  56 W
    88,  //  57 X
    89,  //  58 Y
    90,  //  59 Z
    96,  //  60 keypad 0
    97,  //  61 keypad 1
    98,  //  62 keypad 2
    99,  //  63 keypad 3
    100, //  64 keypad 4
    101, //  65 keypad 5
    102, //  66 keypad 6
    103, //  67 keypad 7
    104, //  68 keypad 8
    105, //  69 keypad 9
    106, //  70 keypad Multiply
    107, //  71 keypad Add
    108, //  72 keypad Separator
    109, //  73 keypad Subtract
    110, //  74 keypad Decimal
    111, //  75 keypad Divide
    112, //  76 F1
    113, //  77 F2
    114, //  78 F3
    115, //  79 F4
    116, //  80 F5
    117, //  81 F6
    118, //  82 F7
    119, //  83 F8
    120, //  84 F9
    121, //  85 F10
    122, //  86 F11
    123, //  87 F12
    124, //  88 F13
    125, //  89 F14
    126, //  90 F15
    127, //  91 F16
    128, //  92 F17
    129, //  93 F18
    130, //  94 F19
    131, //  95 F20
    132, //  96 F21
    133, //  97 F22
    134, //  98 F23
    135, //  99 F24
    144, // 100 Num Lock
    145, // 101 Scroll Lock
};

} // namespace

TSysHotKey::TSysHotKey(TMessageWindows& windows, THotKeyService& hotKeys, QObject* owner)
    : TWindowedComponent(windows, owner), FHotKeys(hotKeys) {}

TSysHotKey::~TSysHotKey() {
    ClearEntries();
}

void TSysHotKey::Loaded() {
    if (FActive)
        RegisterFrom(0);
    SendChanges();
}

void TSysHotKey::SetActive(bool value) {
    if (value == FActive)
        return;
    FActive = value;
    if (FActive) {
        RegisterFrom(0);
    } else {
        UnregisterAll();
        FFirstUnsent = NothingUnsent;
    }
    SendChanges();
}

void TSysHotKey::EndUpdate() {
    if (FUpdates > 0 && --FUpdates == 0)
        SendChanges();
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
        RegisterFrom(index);
    SendChanges();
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

void TSysHotKey::RegisterFrom(int index) {
    FFirstUnsent = std::min(FFirstUnsent, index);
}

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
        entry.Registered = false;
        // A key code outside the table names no key: nothing to register.
        if (virtualKey < 0)
            continue;
        requests.push_back(
            {index, ConvertModifiers(entry.Modifiers), virtualKey, FDescriptions[index]});
        indexes.push_back(index);
    }
    FFirstUnsent = NothingUnsent;
    if (FReleased.empty() && requests.empty())
        return;
    const std::vector<int> released = std::exchange(FReleased, {});
    const std::vector<bool> results = FHotKeys.ChangeHotKeys(WindowHandle(), released, requests);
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
    handler(*this, static_cast<int>(message.WParam & 0xFFFF));
}

void TSysHotKey::WMDestroy(TMessage& message) {
    SetActive(false);
    DefaultMessageHandler(message);
}
