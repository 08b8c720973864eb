#pragma once

#include "filestore.h"
#include "profilefile.h"

#include <cstddef>
#include <string>
#include <string_view>

// Profile files on disk, rewritten whole through the file store so a failed write leaves the old
// file as it was. CRLF and LF lines read alike; a rewrite keeps the file's own line ending.
class TIniProfileFile : public TProfileFile {
public:
    explicit TIniProfileFile(TFileStore& store);
    std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                        std::string_view defaultValue, std::size_t size,
                                        const std::string& fileName) override;
    TFileResult WritePrivateProfileString(std::string_view section, std::string_view key,
                                          std::string_view value,
                                          const std::string& fileName) override;

private:
    TFileStore& FStore;
};

// The rules on the text of a profile file.
std::string ReadProfileString(std::string_view text, std::string_view section, std::string_view key,
                              std::string_view defaultValue, std::size_t size);
std::string WriteProfileString(std::string_view text, std::string_view section,
                               std::string_view key, std::string_view value);
