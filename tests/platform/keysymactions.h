// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Keysyms pressed and released, as the remote desktop portal is sent them, for writing what a
// test expects: Tap(XKB_KEY_a), With(XKB_KEY_Shift_L, Tap(XKB_KEY_Tab)), Taps("Hello").
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

struct TKeysymAction {
    std::uint32_t Keysym;
    bool Press;
    bool operator==(const TKeysymAction&) const = default;
};

inline void PrintTo(const TKeysymAction& action, std::ostream* out) {
    *out << (action.Press ? "down 0x" : "up 0x") << std::hex << action.Keysym;
}

using TKeysymActions = std::vector<TKeysymAction>;

inline TKeysymActions Tap(std::uint32_t keysym) {
    return {{keysym, true}, {keysym, false}};
}

inline TKeysymActions With(std::uint32_t modifier, TKeysymActions inner) {
    inner.insert(inner.begin(), {modifier, true});
    inner.push_back({modifier, false});
    return inner;
}

inline TKeysymActions Join(std::initializer_list<TKeysymActions> parts) {
    TKeysymActions all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

inline TKeysymActions TapsOf(std::initializer_list<std::uint32_t> keysyms) {
    TKeysymActions all;
    for (const std::uint32_t keysym : keysyms)
        for (const auto& action : Tap(keysym))
            all.push_back(action);
    return all;
}

// ASCII text: each character's keysym is its code.
inline TKeysymActions Taps(const std::string& text) {
    TKeysymActions all;
    for (const char c : text)
        for (const auto& action : Tap(static_cast<unsigned char>(c)))
            all.push_back(action);
    return all;
}
