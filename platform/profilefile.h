// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "outcome.h"

#include <cstddef>
#include <string>
#include <string_view>

// Profile (INI) files as GetPrivateProfileStringA and WritePrivateProfileStringA treat them:
// sections and keys ignore case, blanks around them and around values are dropped, and one pair
// of quotes around a value is stripped.
class TProfileFile {
public:
    virtual ~TProfileFile() = default;
    // The value, or defaultValue when the file, the section or the key is missing; at most
    // size - 1 bytes of it, as a buffer of size bytes would hold.
    virtual std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                                std::string_view defaultValue, std::size_t size,
                                                const std::string& fileName) = 0;
    // Sets the value, keeping every other line of the file.
    virtual TOutcome WritePrivateProfileString(std::string_view section, std::string_view key,
                                               std::string_view value,
                                               const std::string& fileName) = 0;
};
