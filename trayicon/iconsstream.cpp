// SPDX-License-Identifier: GPL-3.0-or-later
#include "iconsstream.h"

#include "valuestream.h"

// Reads and writes the Icons block in memory, integers as four bytes with the lowest first. Reads
// check what is left before moving FPosition, so a failed read leaves it in place; writes append
// to the end of FBytes and leave FPosition alone.
std::int32_t TIconsStream::ReadInt32() {
    if (FBytes.size() - FPosition < 4)
        throw EReadError("Icons block cut short", FPosition);
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(FBytes[FPosition + i]))
                 << (8 * i);
    FPosition += 4;
    return static_cast<std::int32_t>(value);
}

std::uint8_t TIconsStream::ReadByte() {
    if (FPosition >= FBytes.size())
        throw EReadError("Icons block cut short", FPosition);
    return static_cast<std::uint8_t>(FBytes[FPosition++]);
}

std::string TIconsStream::ReadBytes(std::int32_t length) {
    // Reads nothing and moves nothing, which also keeps a negative length from the unsigned casts
    // below.
    if (length <= 0)
        return {};
    // Checked before anything is allocated, so a damaged length costs nothing.
    if (FBytes.size() - FPosition < static_cast<std::size_t>(length))
        throw EReadError("Icons block cut short", FPosition);
    std::string bytes = FBytes.substr(FPosition, static_cast<std::size_t>(length));
    FPosition += static_cast<std::size_t>(length);
    return bytes;
}

void TIconsStream::WriteInt32(std::int32_t value) {
    // Unsigned, so that shifting right brings in zeros: 258 becomes 02 01 00 00 and -1 becomes FF
    // FF FF FF.
    const auto bits = static_cast<std::uint32_t>(value);
    for (std::size_t i = 0; i < 4; ++i)
        FBytes.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
}

void TIconsStream::WriteByte(std::uint8_t value) {
    FBytes.push_back(static_cast<char>(value));
}

void TIconsStream::WriteBytes(std::string_view bytes) {
    FBytes.append(bytes);
}
