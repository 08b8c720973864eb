// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The little-endian byte stream of an Icons block. A read that would run past the end throws
// EReadError (valuestream.h) with the offset of the value and moves nothing.
class TIconsStream {
public:
    TIconsStream() = default;
    explicit TIconsStream(std::string_view bytes) : FBytes(bytes) {}

    std::int32_t ReadInt32();
    std::uint8_t ReadByte();
    // Length counts bytes; none for a length of 0 or less.
    std::string ReadBytes(std::int32_t length);

    void WriteInt32(std::int32_t value);
    void WriteByte(std::uint8_t value);
    void WriteBytes(std::string_view bytes);

    const std::string& Bytes() const { return FBytes; }
    std::size_t Position() const { return FPosition; }

private:
    std::string FBytes;
    std::size_t FPosition = 0;
};
