// SPDX-License-Identifier: GPL-3.0-or-later
#include "editrecovery.h"

#include "definitionfile.h"

#include <cstdio>

// Stores entries through the definition file's own functions under a name with ".unapplied" added,
// leaving the definition file alone.
TEditRecovery::TEditRecovery(const std::string& definitionFile, TFileStore& store)
    : FFileName(definitionFile + ".unapplied"), FStore(store) {}

TOutcome TEditRecovery::Keep(const std::vector<THotKeyEntry>& entries) {
    return SaveDefinitionFile(FFileName, entries, FStore);
}

std::optional<std::vector<THotKeyEntry>> TEditRecovery::Read() const {
    std::vector<THotKeyEntry> entries;
    const TLoadResult loaded = LoadDefinitionFile(FFileName, entries, FStore);
    // Damage can leave the list empty, so a result does not promise an entry.
    if (loaded.Status != TLoadStatus::Loaded && loaded.Status != TLoadStatus::Damaged)
        return std::nullopt;
    return entries;
}

void TEditRecovery::Discard() {
    // The result is ignored: a file already gone is no error here.
    std::remove(FFileName.c_str());
}
