// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "filestore.h"

// Writes a temporary file in the target's folder, flushes it to disk and renames it over the
// target, so a crash or a full disk leaves the old file as it was. A symbolic link stays a link:
// the file at the end of its chain is the one replaced.
class TAtomicFileStore : public TFileStore {
public:
    TOutcome Replace(const std::string& path, std::string_view bytes) override;
    TFileContents Read(const std::string& path, std::size_t limit) override;
};

// Whether a file name is one of the temporaries a save of the file targetName leaves while it
// writes: a fixed prefix and suffix of ours around a random part.
bool IsTemporaryOf(std::string_view name, std::string_view targetName);
