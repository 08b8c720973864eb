// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "filestore.h"

#include <map>
#include <string>

// Files in memory: what is replaced is there to read, and every call is counted.
class TFakeFileStore : public TFileStore {
public:
    // Stores the bytes only when ReplaceResult is Ok, so a failing replace leaves the earlier
    // contents in place. The call is counted either way.
    TOutcome Replace(const std::string& path, std::string_view bytes) override {
        ++Replaces;
        if (ReplaceResult.Ok)
            Files[path] = bytes;
        return ReplaceResult;
    }
    TFileContents Read(const std::string& path, std::size_t limit) override {
        ++Reads;
        const auto found = Files.find(path);
        if (found == Files.end())
            return {TReadStatus::Missing, {}, "No such file or directory"};
        // The limit is inclusive: with limit 10 a file of 10 bytes is read and one of 11 fails,
        // without partial contents.
        if (found->second.size() > limit)
            return {TReadStatus::Failed, {}, "too large"};
        return {TReadStatus::Read, found->second, {}};
    }

    std::map<std::string, std::string> Files;
    // Set beforehand to choose what Replace returns.
    TOutcome ReplaceResult;
    int Replaces = 0;
    int Reads = 0;
};
