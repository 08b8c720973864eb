// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hotkeyentry.h"

#include <cstdint>
#include <string>

struct TSysHotKeyItem {
    THotKeyModifiers Modifiers = 0;
    std::uint8_t KeyCode = 0; // registrar key code, 0..101
    bool Registered = false;  // true while the desktop holds the hot key for this entry
};

// What the activation pass and the editor need of the hot key registrar.
class THotKeyRegistrar {
public:
    virtual ~THotKeyRegistrar() = default;
    // Unregisters and forgets every hot key.
    virtual void ClearEntries() = 0;
    // Appends a hot key; while active it is registered at once under its position as id, or,
    // inside an update, when the update ends (Registered is false until then).
    virtual TSysHotKeyItem AddEntry(std::uint8_t keyCode, THotKeyModifiers modifiers) = 0;
    // AddEntry for a hot key that the desktop may list under the description.
    virtual TSysHotKeyItem AddNamedEntry(std::uint8_t keyCode, THotKeyModifiers modifiers,
                                         const std::string& /*description*/) {
        return AddEntry(keyCode, modifiers);
    }
    // The entry at the position; inside an update, Registered of the entries it added is known
    // only once it has ended.
    virtual TSysHotKeyItem Entry(int index) const = 0;
    // Between the two the registrar collects what it has to tell the desktop and tells it all at
    // the EndUpdate that matches the first BeginUpdate.
    virtual void BeginUpdate() {}
    virtual void EndUpdate() {}
};

// An update of the registrar for the lifetime of the object, so that a pass that stops with an
// exception still hands over what it added.
class TRegistrarUpdate {
public:
    explicit TRegistrarUpdate(THotKeyRegistrar& registrar) : FRegistrar(registrar) {
        FRegistrar.BeginUpdate();
    }
    ~TRegistrarUpdate() { FRegistrar.EndUpdate(); }
    TRegistrarUpdate(const TRegistrarUpdate&) = delete;
    TRegistrarUpdate& operator=(const TRegistrarUpdate&) = delete;

private:
    THotKeyRegistrar& FRegistrar;
};
