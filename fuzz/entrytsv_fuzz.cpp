// SPDX-License-Identifier: GPL-3.0-or-later
// Any text as a TSV import; what is accepted must format and parse back to the same entries.
#include "entrytsv.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<THotKeyEntry> entries{{"Kept", "Show Editor", "", "Ctrl+Alt+E", "Yes"}};
    const std::vector<THotKeyEntry> before = entries;
    std::string error;
    if (!ParseEntriesTsv(text, entries, error)) {
        if (entries != before || error.empty())
            std::abort();
        return 0;
    }
    std::vector<THotKeyEntry> again;
    if (!ParseEntriesTsv(FormatEntriesTsv(entries), again, error) || again != entries)
        std::abort();
    return 0;
}
