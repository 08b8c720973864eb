// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// The base of the definition, INI and help file names: the program's own path when the user can
// write to its folder (a portable copy or a build folder) and it is not installed, else a
// per-user configuration path; empty when the user has no home folder either.
std::string ProgramBasePath();

// Why ProgramBasePath or UserConfigHome is empty.
extern const std::string_view NoHomeFolderMessage;

// The same for the given executable and configuration home (empty: none), creating the
// per-user folder.
// Installed means the program's folder has a sibling share/quorvane/, as `cmake --install` and
// the package lay it out; such a program never writes beside itself, even when run as root.
std::string ProgramBasePathFor(const std::filesystem::path& program,
                               const std::filesystem::path& configHome);

// $XDG_CONFIG_HOME when it is absolute, else ~/.config of $HOME or, when HOME is unset, of the
// home folder the password database gives; empty when there is none.
std::filesystem::path UserConfigHome();

// The running executable (/proc/self/exe); empty when it cannot be read.
std::filesystem::path ExecutablePath();
