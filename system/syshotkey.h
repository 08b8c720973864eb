// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hotkeyregistrar.h"
#include "hotkeyservice.h"
#include "windowedcomponent.h"

#include <array>
#include <functional>
#include <limits>
#include <string>
#include <vector>

// System-wide hot keys in list order; an entry's position is its id with the desktop, and the
// index that OnHotKey reports.
class TSysHotKey : public TWindowedComponent, public THotKeyRegistrar {
public:
    using THotKeyEvent = std::function<void(TSysHotKey& sender, int index)>;

    static constexpr int KeyCodeCount = 102;

    TSysHotKey(TMessageWindows& windows, THotKeyService& hotKeys, QObject* owner = nullptr);
    ~TSysHotKey() override;

    bool Active() const { return FActive; }
    void SetActive(bool value);

    TSysHotKeyItem AddEntry(std::uint8_t keyCode, THotKeyModifiers modifiers) override;
    TSysHotKeyItem AddNamedEntry(std::uint8_t keyCode, THotKeyModifiers modifiers,
                                 const std::string& description) override;
    void DeleteEntry(int index);
    void ClearEntries() override;
    void BeginUpdate() override { ++FUpdates; }
    void EndUpdate() override;
    int EntryCount() const { return static_cast<int>(FEntries.size()); }
    TSysHotKeyItem Entry(int index) const override { return FEntries.at(index); }

    // Raised for a press, and only while assigned.
    THotKeyEvent OnHotKey;

    // MOD_* flags of the modifier set.
    static unsigned ConvertModifiers(THotKeyModifiers modifiers);
    // The virtual key of a registrar key code; -1 outside the table.
    static int VirtualKeyOfKeyCode(int keyCode);

protected:
    bool HandleMessage(std::uint32_t number, TMessage& message) override;

private:
    static constexpr int NothingUnsent = std::numeric_limits<int>::max();

    // These only note what is to be done; SendChanges tells the desktop.
    void RegisterFrom(int index);
    void UnregisterEntry(int index);
    void UnregisterAll();
    // Hands the noted unregistrations and registrations over in one change, unless inside an
    // update.
    void SendChanges();
    void WMHotKey(TMessage& message);
    void WMDestroy(TMessage& message);

    THotKeyService& FHotKeys;
    bool FActive = false;
    std::vector<TSysHotKeyItem> FEntries;
    std::vector<std::string> FDescriptions; // beside FEntries
    int FUpdates = 0;                       // open BeginUpdate calls
    std::vector<int> FReleased;             // ids to unregister
    int FFirstUnsent = NothingUnsent;       // entries from here on are to be registered
};
