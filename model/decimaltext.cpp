// SPDX-License-Identifier: GPL-3.0-or-later
#include "decimaltext.h"

#include <charconv>

// Accepts a text only if from_chars consumes all of it: "12x" stops at "x" and gives nothing, "-1"
// gives -1.
std::optional<int> ParseDecimal(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [last, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || last != end)
        return std::nullopt;
    return value;
}
