// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakeprofilefile.h"

#include <algorithm>

// Stores profile values in a map whose keys KeyOf normalizes, so reads, writes and Find agree on
// what counts as the same entry. Section and key are lowercased while the file name is kept
// exactly: "Main" and "MAIN" meet, but "a.ini" and "A.ini" do not.
TFakeProfileFile::TKey TFakeProfileFile::KeyOf(std::string_view section, std::string_view key,
                                               const std::string& fileName) {
    auto lower = [](std::string_view text) {
        std::string result(text);
        // Folds ASCII letters only, independent of the locale; the bytes of other UTF-8 characters
        // stay as they are.
        std::ranges::transform(result, result.begin(), [](char c) {
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        });
        return result;
    };
    return {fileName, lower(section), lower(key)};
}

std::string TFakeProfileFile::GetPrivateProfileString(std::string_view section,
                                                      std::string_view key,
                                                      std::string_view defaultValue,
                                                      std::size_t size,
                                                      const std::string& fileName) {
    // Recorded before the lookup and in the caller's spelling, so reads that fall back to the
    // default appear too.
    Reads.push_back({std::string(section), std::string(key), fileName, size});
    const auto* value = Find(section, key, fileName);
    const std::string_view text = value ? std::string_view(*value) : defaultValue;
    // Size includes room for a terminating null, as in the Windows call: size 4 turns "hello" into
    // "hel". Size 0 is handled apart because size - 1 would wrap and return the whole text.
    return size == 0 ? std::string() : std::string(text.substr(0, size - 1));
}

TOutcome TFakeProfileFile::WritePrivateProfileString(std::string_view section, std::string_view key,
                                                     std::string_view value,
                                                     const std::string& fileName) {
    if (FailWrites)
        return {false, fileName + ": Permission denied"};
    FValues[KeyOf(section, key, fileName)] = std::string(value);
    return {};
}

// A stored empty value gives a pointer to an empty string, not nullptr. The pointer refers into
// the map, so a later write to the same entry changes the text behind it.
const std::string* TFakeProfileFile::Find(std::string_view section, std::string_view key,
                                          const std::string& fileName) const {
    const auto found = FValues.find(KeyOf(section, key, fileName));
    return found == FValues.end() ? nullptr : &found->second;
}
