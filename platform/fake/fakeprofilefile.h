// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "profilefile.h"

#include <map>
#include <string>
#include <tuple>
#include <vector>

// Profile values in memory, keyed by file, section and key (the last two ignore case); records
// every read. FailWrites makes writes fail as a read-only file would.
class TFakeProfileFile : public TProfileFile {
public:
    struct TRead {
        std::string Section, Key, FileName;
        std::size_t Size;
        bool operator==(const TRead&) const = default;
    };

    std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                        std::string_view defaultValue, std::size_t size,
                                        const std::string& fileName) override;
    TOutcome WritePrivateProfileString(std::string_view section, std::string_view key,
                                       std::string_view value,
                                       const std::string& fileName) override;

    // The value as stored, or nullptr.
    const std::string* Find(std::string_view section, std::string_view key,
                            const std::string& fileName) const;

    std::vector<TRead> Reads;
    bool FailWrites = false;

private:
    using TKey = std::tuple<std::string, std::string, std::string>;
    static TKey KeyOf(std::string_view section, std::string_view key, const std::string& fileName);
    std::map<TKey, std::string> FValues;
};
