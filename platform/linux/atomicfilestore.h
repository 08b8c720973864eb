#pragma once

#include "filestore.h"

// Writes an anonymous file in the target's folder, flushes it to disk, then names it and renames
// it over the target, so a crash or a full disk leaves the old file as it was.
class TAtomicFileStore : public TFileStore {
public:
    TFileResult Replace(const std::string& path, std::string_view bytes) override;
};
