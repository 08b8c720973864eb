#include "programpaths.h"

#include <cstdlib>
#include <system_error>
#include <unistd.h>

namespace {

bool IsInstalled(const std::filesystem::path& program) {
    std::error_code error;
    return std::filesystem::is_directory(program.parent_path().parent_path() / "share" / "quorvane",
                                         error);
}

} // namespace

std::filesystem::path UserConfigHome() {
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
        return config;
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".config";
    return std::filesystem::temp_directory_path();
}

std::filesystem::path ExecutablePath() {
    std::error_code error;
    auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : program;
}

std::string ProgramBasePathFor(const std::filesystem::path& program,
                               const std::filesystem::path& configHome) {
    if (!program.empty() && !IsInstalled(program) &&
        access(program.parent_path().c_str(), W_OK) == 0)
        return program.string();
    const auto folder = configHome / "quorvane";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return (folder / "quorvane").string();
}

std::string ProgramBasePath() {
    return ProgramBasePathFor(ExecutablePath(), UserConfigHome());
}
