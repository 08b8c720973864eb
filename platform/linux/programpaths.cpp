#include "programpaths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace {

std::filesystem::path ConfigHome() {
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
        return config;
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".config";
    return std::filesystem::temp_directory_path();
}

} // namespace

std::string ProgramBasePath() {
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error && access(program.parent_path().c_str(), W_OK) == 0)
        return program.string();
    const auto folder = ConfigHome() / "quorvane";
    std::filesystem::create_directories(folder, error);
    return (folder / "quorvane").string();
}
