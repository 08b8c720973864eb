// SPDX-License-Identifier: GPL-3.0-or-later
// Any text as a profile file, with a section and key taken from the input's first bytes: read,
// then written, after which the new value must read back.
#include "iniprofilefile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// A name the profile rules keep as it is: letters and digits.
std::string PlainName(std::string_view raw) {
    std::string name = "n";
    for (const char c : raw)
        name += static_cast<char>('a' + static_cast<unsigned char>(c) % 26);
    return name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3)
        return 0;
    const std::size_t sectionLength = data[0] % 8, keyLength = data[1] % 8;
    const std::size_t bufferSize = data[2];
    std::string_view rest(reinterpret_cast<const char*>(data) + 3, size - 3);
    const std::string_view section = rest.substr(0, sectionLength);
    rest.remove_prefix(section.size());
    const std::string_view key = rest.substr(0, keyLength);
    rest.remove_prefix(key.size());
    const std::string_view text = rest;

    const std::string value = ReadProfileString(text, section, key, "default", bufferSize);
    if (bufferSize > 0 && value.size() >= bufferSize)
        std::abort();
    WriteProfileString(text, section, key, "value");

    const std::string plainSection = PlainName(section), plainKey = PlainName(key);
    const std::string written = WriteProfileString(text, plainSection, plainKey, "v a l u e");
    if (ReadProfileString(written, plainSection, plainKey, "", 256) != "v a l u e")
        std::abort();
    return 0;
}
