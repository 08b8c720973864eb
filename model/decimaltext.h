// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string_view>

// A whole decimal number, as a command index or an exit option stands in text; nothing for
// anything else (empty, blanks, a sign of "+", trailing characters, out of range).
std::optional<int> ParseDecimal(std::string_view text);
