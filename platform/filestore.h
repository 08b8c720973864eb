// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "outcome.h"

#include <cstddef>
#include <string>
#include <string_view>

enum class TReadStatus {
    Read,    // Bytes holds the whole file
    Missing, // no such file
    Failed,  // there but not readable as a file: Error says why
};

struct TFileContents {
    TReadStatus Status = TReadStatus::Read;
    std::string Bytes;
    std::string Error; // why there are no bytes, without the path
};

// Where whole files are read and written.
class TFileStore {
public:
    virtual ~TFileStore() = default;
    // Replace must leave either the old file or the complete new one, never a mix, and nothing
    // else behind.
    virtual TOutcome Replace(const std::string& path, std::string_view bytes) = 0;
    // A regular file of at most limit bytes; anything else (a FIFO, a device, a folder, a larger
    // file) is Failed at once, never waited on.
    virtual TFileContents Read(const std::string& path, std::size_t limit) = 0;
};
