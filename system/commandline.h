// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Splits a command line into words as a POSIX shell does (blanks, single and double quotes,
// backslashes), expanding nothing: "$HOME", "*", "~" and "$(...)" stay as written, and ";", "|"
// or ">" are ordinary characters. nullopt for an unterminated quote.
std::optional<std::vector<std::string>> SplitCommandLine(std::string_view line);
