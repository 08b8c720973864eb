// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "filestore.h"
#include "hotkeyentry.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view DefinitionFileHeader = "Hotkey File v1.3";
// A larger file is refused rather than read: no list of entries comes near it (a million
// entries take about 31 MiB), and a file without bound could take all memory.
inline constexpr std::size_t MaxDefinitionFileSize = 64 * 1024 * 1024;

enum class TLoadStatus {
    Loaded,    // read to its end of list
    Missing,   // no such file: the list was left as it was
    NotOpened, // there but unreadable: the list was left as it was
    Damaged,   // read up to Offset; the entries before the damage are in the list
};

struct TLoadResult {
    TLoadStatus Status = TLoadStatus::Loaded;
    std::size_t Offset = 0; // where the failed value starts, when Damaged
    std::string Error;      // what went wrong, when not Loaded
};

// The path with its extension (from the last "." of the file name) replaced, or appended.
std::string ChangeFileExt(const std::string& path, std::string_view extension);
std::string DefinitionFileName(const std::string& programBasePath);

std::string EncodeDefinitionFile(const std::vector<THotKeyEntry>& entries);
TLoadResult DecodeDefinitionFile(std::string_view bytes, std::vector<THotKeyEntry>& entries);

TOutcome SaveDefinitionFile(const std::string& fileName, const std::vector<THotKeyEntry>& entries,
                            TFileStore& store);
TLoadResult LoadDefinitionFile(const std::string& fileName, std::vector<THotKeyEntry>& entries,
                               TFileStore& files);

// The bytes of the definition file, within MaxDefinitionFileSize; the result is Missing or
// NotOpened when there are none.
TLoadResult ReadDefinitionFile(const std::string& fileName, TFileStore& files, std::string& bytes);
