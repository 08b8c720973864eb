// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "activationmenu.h"
#include "commandlist.h"
#include "definitionfile.h"
#include "hotkeyregistrar.h"

#include <string>
#include <string_view>
#include <vector>

// An active entry whose hot key the desktop would not take: another program holds it, or an
// entry of this file took it first.
struct TUnregisteredHotKey {
    std::string Description;
    std::string HotKeyText;
    std::string TakenBy; // the description of that entry; empty when another program holds it

    bool operator==(const TUnregisteredHotKey&) const = default;
};

struct TActivationResult {
    // Missing or NotOpened: nothing but the submenu's visibility was touched.
    TLoadResult Load;
    // The hot key text of each command this pass appended, by command index.
    std::vector<std::string> HotKeyTexts;
    // In file order; entries without a key are not among them.
    std::vector<TUnregisteredHotKey> Unregistered;
};

// Turns the definition file into commands, registered hot keys and the tray menu's hot key
// items. Never throws; whatever was done before a failure stays in force.
TActivationResult ActivateDefinitions(const std::string& fileName, TFileStore& files,
                                      TCommandList& commands, THotKeyRegistrar& registrar,
                                      TActivationMenu& menu);

// The same pass on bytes already read with ReadDefinitionFile, whose result is read: a caller
// that also loads the entry list reads the file once for both.
TActivationResult ActivateDefinitions(const TLoadResult& read, std::string_view bytes,
                                      TCommandList& commands, THotKeyRegistrar& registrar,
                                      TActivationMenu& menu);
