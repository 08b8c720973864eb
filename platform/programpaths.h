#pragma once

#include <string>

// The base of the definition, INI and help file names: the program's own path when the user can
// write to its folder (a portable copy or a build folder), else a per-user configuration path.
std::string ProgramBasePath();
