// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

// The tagged value encoding of the definition file and of stored component settings: a one-byte
// tag, then a little-endian payload. Text is bytes (UTF-8 here); lengths count bytes.
enum TValueTag : std::uint8_t {
    vaNull = 0x00, // end of list
    vaList = 0x01,
    vaInt8 = 0x02,
    vaInt16 = 0x03,
    vaInt32 = 0x04,
    vaString = 0x06,
    vaFalse = 0x08,
    vaTrue = 0x09,
    vaBinary = 0x0A, // 32-bit length, then raw bytes
    vaLString = 0x0C,
};

// A value that is missing, of the wrong kind or cut short. Offset is where that value starts.
class EReadError : public std::runtime_error {
public:
    EReadError(const std::string& what, std::size_t offset)
        : std::runtime_error(what), Offset(offset) {}
    std::size_t Offset;
};

class TValueReader {
public:
    explicit TValueReader(std::string_view bytes) : FBytes(bytes) {}

    std::int32_t ReadInteger();
    std::string ReadString();
    // The same, as a view into the bytes being read.
    std::string_view ReadStringView();
    // Exactly one byte: 0x09 is true, anything else false; never a payload.
    bool ReadBoolean();
    std::string ReadBinary();
    void ReadListBegin();
    void ReadListEnd();
    // Peeks: true when the next byte is the end of list. Fails at the end of the bytes.
    bool EndOfList();

    std::size_t Position() const { return FPosition; }

private:
    std::uint8_t ReadByte(std::size_t valueStart);
    std::uint32_t ReadUnsigned(std::size_t width, std::size_t valueStart);
    std::string_view ReadBytes(std::uint32_t length, std::size_t valueStart);

    std::string_view FBytes;
    std::size_t FPosition = 0;
};

class TValueWriter {
public:
    // Smallest of the 8, 16 and 32-bit forms.
    void WriteInteger(std::int32_t value);
    // Up to 255 bytes as a short string, longer as a long string.
    void WriteString(std::string_view text);
    void WriteBoolean(bool value) { FBytes += static_cast<char>(value ? vaTrue : vaFalse); }
    void WriteBinary(std::string_view bytes);
    void WriteListBegin();
    void WriteListEnd();
    // Room for this many bytes in all, so a writer of known size grows once.
    void Reserve(std::size_t size) { FBytes.reserve(size); }

    const std::string& Bytes() const { return FBytes; }
    // Hands the bytes over without a copy, leaving the writer empty.
    std::string TakeBytes() { return std::move(FBytes); }

private:
    void WriteUnsigned(std::uint32_t value, std::size_t width);

    std::string FBytes;
};
