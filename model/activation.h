#pragma once

#include "activationmenu.h"
#include "commandlist.h"
#include "definitionfile.h"
#include "hotkeyregistrar.h"

#include <string>
#include <vector>

// An active entry whose hot key the desktop would not take (another program holds it).
struct TUnregisteredHotKey {
    std::string Description;
    std::string HotKeyText;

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
