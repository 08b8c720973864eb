#pragma once

#include <filesystem>
#include <string>

// The base of the definition, INI and help file names: the program's own path when the user can
// write to its folder (a portable copy or a build folder) and it is not installed, else a
// per-user configuration path.
std::string ProgramBasePath();

// The same for the given executable and configuration home, creating the per-user folder.
// Installed means the program's folder has a sibling share/quorvane/, as `cmake --install` and
// the package lay it out; such a program never writes beside itself, even when run as root.
std::string ProgramBasePathFor(const std::filesystem::path& program,
                               const std::filesystem::path& configHome);

// $XDG_CONFIG_HOME when it is absolute, else ~/.config.
std::filesystem::path UserConfigHome();

// The running executable (/proc/self/exe); empty when it cannot be read.
std::filesystem::path ExecutablePath();
