// SPDX-License-Identifier: GPL-3.0-or-later
#include "programpaths.h"

#include <cstdlib>
#include <pwd.h>
#include <system_error>
#include <unistd.h>

namespace {

// Chooses the base path for the program's files: beside the executable for a copy run from a
// writable folder, otherwise under the user's configuration folder. ProgramBasePath feeds the
// results of ExecutablePath and UserConfigHome to ProgramBasePathFor, which makes the choice. A
// program counts as installed when its prefix has share/quorvane, so /usr/bin/quorvane is tested
// against /usr/share/quorvane. Empty paths mean "not found" between these steps.
bool IsInstalled(const std::filesystem::path& program) {
    std::error_code error;
    return std::filesystem::is_directory(program.parent_path().parent_path() / "share" / "quorvane",
                                         error);
}

} // namespace

const std::string_view NoHomeFolderMessage =
    "no home folder: HOME is not set and the password database names no existing folder for "
    "this user, so there is no place for the definition file; set HOME or XDG_CONFIG_HOME";

std::filesystem::path UserConfigHome() {
    // An empty or relative value is passed over as if unset, and HOME is tried next.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
        return config;
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return std::filesystem::path(home) / ".config";
    // Never a shared folder such as /tmp: another user could have made it first.
    const passwd* user = ::getpwuid(::getuid());
    std::error_code error;
    if (user && user->pw_dir && *user->pw_dir == '/' &&
        std::filesystem::is_directory(user->pw_dir, error))
        return std::filesystem::path(user->pw_dir) / ".config";
    return {};
}

std::filesystem::path ExecutablePath() {
    std::error_code error;
    auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    // With no path to go by, ProgramBasePathFor turns to the configuration folder.
    return error ? std::filesystem::path() : program;
}

std::string ProgramBasePathFor(const std::filesystem::path& program,
                               const std::filesystem::path& configHome) {
    if (!program.empty() && !IsInstalled(program) &&
        access(program.parent_path().c_str(), W_OK) == 0)
        return program.string();
    // Without this check the folder below would become a path relative to the working directory.
    if (configHome.empty())
        return {};
    const auto folder = configHome / "quorvane";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return (folder / "quorvane").string();
}

std::string ProgramBasePath() {
    return ProgramBasePathFor(ExecutablePath(), UserConfigHome());
}
