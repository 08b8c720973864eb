// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a definition file; what loads must save and load back to the same entries.
#include "definitionfile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<THotKeyEntry> entries;
    const TLoadResult result = DecodeDefinitionFile(bytes, entries);
    if (result.Status == TLoadStatus::Damaged && result.Offset > size)
        std::abort();
    if (result.Status != TLoadStatus::Loaded && result.Status != TLoadStatus::Damaged)
        std::abort();

    std::vector<THotKeyEntry> again;
    if (DecodeDefinitionFile(EncodeDefinitionFile(entries), again).Status != TLoadStatus::Loaded ||
        again != entries)
        std::abort();
    return 0;
}
