// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "filestore.h"
#include "profilefile.h"

#include <cstddef>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

// A larger profile file is not read: its values read as the defaults and it is not rewritten.
inline constexpr std::size_t MaxProfileFileSize = 16 * 1024 * 1024;

// Profile files on disk, rewritten whole through the file store so a failed write leaves the old
// file as it was. CRLF and LF lines read alike; a rewrite keeps the file's own line ending.
// The text and the values found in it are kept until the file's stamp changes, so asking again
// costs a stat, not a read.
class TIniProfileFile : public TProfileFile {
public:
    // What tells one version of a file from another without reading it.
    struct TFileStamp {
        dev_t Device;
        ino_t Inode;
        off_t Size;
        std::time_t Modified;
        long ModifiedNs;
        std::time_t Changed;
        long ChangedNs;
        bool operator==(const TFileStamp&) const = default;
    };

    explicit TIniProfileFile(TFileStore& store);
    std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                        std::string_view defaultValue, std::size_t size,
                                        const std::string& fileName) override;
    TOutcome WritePrivateProfileString(std::string_view section, std::string_view key,
                                       std::string_view value,
                                       const std::string& fileName) override;

private:
    struct TCachedFile {
        std::string FileName;
        TFileStamp Stamp;
        std::string Text;
        // By lower-case section and key: the unquoted value, or nothing when it is not there.
        std::map<std::string, std::optional<std::string>> Values;
    };
    // The file's text (empty when it is missing), or null when it is there but cannot be read.
    const std::string* ReadText(const std::string& fileName);

    TFileStore& FStore;
    std::optional<TCachedFile> FCached;
};

// The rules on the text of a profile file.
std::string ReadProfileString(std::string_view text, std::string_view section, std::string_view key,
                              std::string_view defaultValue, std::size_t size);
std::string WriteProfileString(std::string_view text, std::string_view section,
                               std::string_view key, std::string_view value);
