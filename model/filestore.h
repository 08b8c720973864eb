#pragma once

#include <string>
#include <string_view>

struct TFileResult {
    bool Ok = true;
    std::string Error; // the operating system's message when not Ok
};

// Where whole files are written. Replace must leave either the old file or the complete new one,
// never a mix, and nothing else behind.
class TFileStore {
public:
    virtual ~TFileStore() = default;
    virtual TFileResult Replace(const std::string& path, std::string_view bytes) = 0;
};
