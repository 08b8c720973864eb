// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "filestore.h"
#include "hotkeyentry.h"

#include <optional>
#include <string>
#include <vector>

// Edits not yet applied when the program had to end without its close question (a signal, a
// session ending that lets no program ask), kept beside the definition file in its format for
// the next start to offer.
class TEditRecovery {
public:
    TEditRecovery(const std::string& definitionFile, TFileStore& store);

    const std::string& FileName() const { return FFileName; }
    TOutcome Keep(const std::vector<THotKeyEntry>& entries);
    // The kept entries (of a damaged file, those read whole); none when nothing was kept.
    std::optional<std::vector<THotKeyEntry>> Read() const;
    // Once the user has chosen: the edits are back in the editor, or not wanted.
    void Discard();

private:
    std::string FFileName;
    TFileStore& FStore;
};
