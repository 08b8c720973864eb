// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The two entry lists the save crash helper alternates between, and their file encodings.
#include "definitionfile.h"
#include "hotkeyentry.h"

#include <string>
#include <vector>

inline std::string SaveCrashEncoding(bool newer) {
    std::vector<THotKeyEntry> entries;
    // Many entries, so one save takes several writes' worth of time and a kill can land inside.
    const int count = newer ? 400 : 300;
    for (int i = 0; i < count; ++i)
        entries.push_back({(newer ? "New " : "Old ") + std::to_string(i), "Execute Program",
                           "touch /tmp/entry-" + std::to_string(i), newer ? "Ctrl+Alt+N" : "Ctrl+K",
                           i % 2 ? "Yes" : "No"});
    return EncodeDefinitionFile(entries);
}
